#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QString>

#include <functional>

namespace ui {

class PhotoControlBar;

class Button;
class ImageCropView;

// The picker's editor: the picture under its square frame (ImageCropView) over a bar with
// "取消" on the left and "选取" on the right. Choosing hands over the square under the frame.
class ImageEditorView : public View {
public:
    static constexpr double kBarHeight = 72;

    ImageEditorView(const Rect& frame, ImagePtr image);
    static std::shared_ptr<ImageEditorView> create(const Rect& frame, ImagePtr image);

    void setCancelAction(std::function<void()> action) { m_cancelAction = std::move(action); }
    void setChooseAction(std::function<void(ImagePtr edited)> action) { m_chooseAction = std::move(action); }

    std::shared_ptr<ImageCropView> cropView() const { return m_cropView; }
    std::shared_ptr<Button> cancelButton() const { return m_cancelButton; }
    std::shared_ptr<Button> chooseButton() const { return m_chooseButton; }

    void layoutSubviews() override;

private:

    std::shared_ptr<ImageCropView> m_cropView;
    std::shared_ptr<PhotoControlBar> m_bar;
    std::shared_ptr<Button> m_cancelButton;
    std::shared_ptr<Button> m_chooseButton;
    std::function<void()> m_cancelAction;
    std::function<void(ImagePtr)> m_chooseAction;
};

} // namespace ui
