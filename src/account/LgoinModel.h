#pragma once

#include <QObject>
#include <QString>

// What the two-row account form shows: per row a placeholder and an icon name, the confirm
// title, and which secondary button it carries ("忘记密码", "获取验证码", anything else none).
// Screens fill it from a dictionary through the dictionary-to-model mapper, so the property
// names are the dictionary's keys; an absent key leaves its text null.
class LgoinModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fristLine READ fristLine WRITE setFristLine)
    Q_PROPERTY(QString fristPic READ fristPic WRITE setFristPic)
    Q_PROPERTY(QString secondLine READ secondLine WRITE setSecondLine)
    Q_PROPERTY(QString secondPic READ secondPic WRITE setSecondPic)
    Q_PROPERTY(QString buttonTitle READ buttonTitle WRITE setButtonTitle)
    Q_PROPERTY(QString subTitle READ subTitle WRITE setSubTitle)

public:
    using QObject::QObject;

    QString fristLine() const { return m_fristLine; }
    void setFristLine(const QString& text) { m_fristLine = text; }
    QString fristPic() const { return m_fristPic; }
    void setFristPic(const QString& text) { m_fristPic = text; }
    QString secondLine() const { return m_secondLine; }
    void setSecondLine(const QString& text) { m_secondLine = text; }
    QString secondPic() const { return m_secondPic; }
    void setSecondPic(const QString& text) { m_secondPic = text; }
    QString buttonTitle() const { return m_buttonTitle; }
    void setButtonTitle(const QString& text) { m_buttonTitle = text; }
    QString subTitle() const { return m_subTitle; }
    void setSubTitle(const QString& text) { m_subTitle = text; }

private:
    QString m_fristLine;
    QString m_fristPic;
    QString m_secondLine;
    QString m_secondPic;
    QString m_buttonTitle;
    QString m_subTitle;
};
