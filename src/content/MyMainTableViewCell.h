#pragma once

#include "content/MyUIButton.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A picture article on a white card: a title, a large rounded picture with a heart button over
// its top-right corner and a line of text under it, below a thin grey line at the cell's top.
// Nothing is filled in here; the user of the cell sets the texts, the picture and the button.
class MyMainTableViewCell : public ui::TableViewCell {
public:
    explicit MyMainTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 const QString& reuseIdentifier = {});
    static std::shared_ptr<MyMainTableViewCell> initWithStyle(ui::TableViewCellStyle style,
                                                              const QString& reuseIdentifier);

    std::shared_ptr<ui::View> BgView() const { return m_BgView; }
    void setBgView(std::shared_ptr<ui::View> view) { m_BgView = std::move(view); }
    std::shared_ptr<ui::Label> TitleLable() const { return m_TitleLable; }
    void setTitleLable(std::shared_ptr<ui::Label> label) { m_TitleLable = std::move(label); }
    std::shared_ptr<ui::ImageView> MainBgImageView() const { return m_MainBgImageView; }
    void setMainBgImageView(std::shared_ptr<ui::ImageView> view) { m_MainBgImageView = std::move(view); }
    std::shared_ptr<ui::Label> contentLab() const { return m_contentLab; }
    void setContentLab(std::shared_ptr<ui::Label> label) { m_contentLab = std::move(label); }
    std::shared_ptr<MyUIButton> HeartBut() const { return m_HeartBut; }
    void setHeartBut(std::shared_ptr<MyUIButton> button) { m_HeartBut = std::move(button); }
    bool isSelect() const { return m_isSelect; }
    void setIsSelect(bool select) { m_isSelect = select; }

private:
    std::shared_ptr<ui::View> m_BgView;
    std::shared_ptr<ui::Label> m_TitleLable;
    std::shared_ptr<ui::ImageView> m_MainBgImageView;
    std::shared_ptr<ui::Label> m_contentLab;
    std::shared_ptr<MyUIButton> m_HeartBut;
    bool m_isSelect = false;
};
