#pragma once

#include "platform/ui/Image.h"

namespace ui {

class ImagePickerController;

// What the picker hands over: the picture as chosen and, when the user cropped it, the crop.
struct ImagePickerInfo {
    ImagePtr originalImage;
    ImagePtr editedImage;
};

// Told once per picker: a chosen picture or a cancel. The delegate dismisses the picker.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

} // namespace ui
