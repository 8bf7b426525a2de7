/*
 * Lays a crop view over the whole editor, with a bar of two title buttons along the bottom, and
 * turns taps on those buttons into the cancel and choose callbacks that the owner sets. The choose
 * callback receives the crop view's croppedImage at the moment of the tap. layoutSubviews keeps
 * the crop view at full bounds and the bar along the bottom edge, with one button at each end.
 */
#include "platform/ui/ImageEditorView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageCropView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoControlBar.h"

namespace ui {

ImageEditorView::ImageEditorView(const Rect& frame, ImagePtr image)
    : View(frame)
{
    setBackgroundColor(Color::black());
    m_cropView = std::make_shared<ImageCropView>(bounds(), std::move(image));
    addSubview(m_cropView);

    m_bar = std::make_shared<PhotoControlBar>();
    addSubview(m_bar);
    // The buttons are only added here; their frames come from layoutSubviews.
    m_cancelButton = m_bar->addTitleButton(QStringLiteral("取消"));
    m_chooseButton = m_bar->addTitleButton(QStringLiteral("选取"));
    // The answer may remove this editor: the action runs from a copy, and nothing of the editor
    // is touched after it.
    m_cancelButton->addTarget(
        this,
        [this](Control&) {
            const auto action = m_cancelAction;
            if (action)
                action();
        },
        ControlEvent::TouchUpInside);
    m_chooseButton->addTarget(
        this,
        [this](Control&) {
            const auto action = m_chooseAction;
            if (action)
                action(m_cropView->croppedImage());
        },
        ControlEvent::TouchUpInside);
    // Called once here so that the subviews have frames before the first layout pass.
    layoutSubviews();
}

std::shared_ptr<ImageEditorView> ImageEditorView::create(const Rect& frame, ImagePtr image)
{
    return std::make_shared<ImageEditorView>(frame, std::move(image));
}

void ImageEditorView::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    m_cropView->setFrame(b);
    m_bar->setFrame(Rect(0, b.height() - kBarHeight, b.width(), kBarHeight));
    // The buttons are 80 points wide, each 8 points in from its side: for a width of 375, the
    // choose button starts at 287.
    m_cancelButton->setFrame(Rect(8, 0, 80, kBarHeight));
    m_chooseButton->setFrame(Rect(b.width() - 88, 0, 80, kBarHeight));
}

} // namespace ui
