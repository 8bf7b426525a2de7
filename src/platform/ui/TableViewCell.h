#pragma once

#include "platform/ui/View.h"

#include <QString>

namespace ui {

class ImageView;
class Label;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// One row of a table. Its content lies in contentView() (subclasses add their own views
// there, or to the cell itself); the standard text label, detail label and image view are made
// on first use and laid out by the style, as the phone lays them out:
//   Default   image at the left, one text line;
//   Value1    text at the left, detail right-aligned in grey;
//   Value2    a short blue caption, then the detail;
//   Subtitle  text over a smaller detail line.
// The cell draws the grey highlight of a touched or selected row (unless the selection style
// is None), the accessory (a chevron for the disclosure indicator) and the separator line the
// table asks for.
class TableViewCell : public View {
public:
    static constexpr double kDefaultWidth = 320.0;
    static constexpr double kDefaultHeight = 44.0;
    // The right-hand strip that an accessory takes from the content view.
    static constexpr double kAccessoryWidth = 33.0;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, const QString& reuseIdentifier = {});
    ~TableViewCell() override;
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::Default,
                                                 const QString& reuseIdentifier = {});

    TableViewCellStyle style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    View* contentView() const { return m_contentView.get(); }
    Label* textLabel();
    // Null in the default style, which has no detail.
    Label* detailTextLabel();
    ImageView* imageView();

    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // The separator the table draws under this row: its style, colour and left inset.
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    Color separatorColor() const { return m_separatorColor; }
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets& inset);

    // Called before dequeueReusableCellWithIdentifier hands the cell out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void draw(QPainter& painter, const Rect& rect) override;

    // The grey of a highlighted or selected row.
    static Color selectionColor() { return Color::fromRgb(0.85, 0.85, 0.85); }

private:
    friend class TableView;
    void setSeparator(TableViewCellSeparatorStyle style, const Color& color, bool fullWidth);
    void layoutStandardViews(const Rect& area);

    TableViewCellStyle m_style;
    QString m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    bool m_selected = false;
    bool m_highlighted = false;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::None;
    Color m_separatorColor;
    EdgeInsets m_separatorInset{0, 15, 0, 0};
    bool m_separatorFullWidth = false;
};

} // namespace ui
