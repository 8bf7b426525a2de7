#pragma once

#include "platform/ui/Button.h"

#include <QString>

// The favourite button of an article row. Its tag holds the favourite state the row shows
// (1: a favourite, 0: not); the article it stands for is named by id and by its index in the
// feed's list when the row was configured.
class MyUIButton : public ui::Button {
public:
    MyUIButton() : ui::Button(ui::ButtonType::Custom) {}
    static std::shared_ptr<MyUIButton> create() { return std::make_shared<MyUIButton>(); }

    QString articleID() const { return m_articleID; }
    void setArticleID(const QString& articleID) { m_articleID = articleID; }
    long MODELID() const { return m_modelID; }
    void setMODELID(long modelID) { m_modelID = modelID; }

private:
    QString m_articleID;
    long m_modelID = 0;
};
