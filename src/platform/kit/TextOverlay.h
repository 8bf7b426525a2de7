#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {
class Timer;
}

namespace ui {
class Label;
}

namespace kit {

// A transient message over a view: it covers the view (taking its touches while shown) and
// draws a dark rounded box with white text, sized to the text plus the margin, centred and
// moved by the offsets. Hidden, it is removed from its view or kept at alpha 0.
class TextOverlay : public ui::View {
public:
    // Indeterminate shows an activity ring above the text; Text shows the text alone.
    enum class Mode { Indeterminate, Text };

    TextOverlay();
    ~TextOverlay() override;

    // A new overlay over the whole of `view`, shown.
    static std::shared_ptr<TextOverlay> showAddedTo(ui::View& view, bool animated);
    // The topmost overlay directly inside `view`, or null.
    static std::shared_ptr<TextOverlay> overlayFor(const ui::View& view);
    static std::vector<std::shared_ptr<TextOverlay>> allOverlaysIn(const ui::View& view);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString labelText() const;
    void setLabelText(const QString& text);
    QString detailsLabelText() const;
    void setDetailsLabelText(const QString& text);
    ui::Font labelFont() const;
    void setLabelFont(const ui::Font& font);
    ui::Font detailsLabelFont() const;
    void setDetailsLabelFont(const ui::Font& font);
    // Space between the box's edge and its content.
    double margin() const { return m_margin; }
    void setMargin(double margin);
    // How far the box sits from the centre of the overlay.
    double xOffset() const { return m_xOffset; }
    void setXOffset(double offset);
    double yOffset() const { return m_yOffset; }
    void setYOffset(double offset);
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds on the run loop's clock (in every mode).
    void hide(bool animated, double delay);

    // The box, in the overlay's coordinates, as laid out.
    ui::Rect boxFrame();
    ui::View& box() { return *m_box; }
    ui::Label& label() { return *m_label; }
    ui::Label& detailsLabel() { return *m_detailsLabel; }

    void layoutSubviews() override;

private:
    void hideNow();
    void done();

    Mode m_mode = Mode::Indeterminate;
    double m_margin = 20.0;
    double m_xOffset = 0.0;
    double m_yOffset = 0.0;
    bool m_removeOnHide = false;
    std::shared_ptr<ui::View> m_box;
    std::shared_ptr<ui::View> m_indicator;
    std::shared_ptr<ui::Label> m_label;
    std::shared_ptr<ui::Label> m_detailsLabel;
    std::vector<std::shared_ptr<platform::Timer>> m_hideTimers;
};

} // namespace kit
