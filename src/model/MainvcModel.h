#pragma once

#include <QString>

// One content item: an advertisement of the feed's carousel or an article of the feed (and of
// the favourites list). Which fields are filled depends on where the item comes from; every
// field is text, as the reply gave it (a number in the reply is kept as its decimal text).
class MainvcModel {
public:
    // Advertisement fields.
    QString pictureUrl() const { return m_pictureUrl; }
    void setPictureUrl(const QString& value) { m_pictureUrl = value; }
    QString targetUrl() const { return m_targetUrl; }
    void setTargetUrl(const QString& value) { m_targetUrl = value; }
    QString title() const { return m_title; }
    void setTitle(const QString& value) { m_title = value; }
    QString remarks() const { return m_remarks; }
    void setRemarks(const QString& value) { m_remarks = value; }

    // Article fields.
    QString articleID() const { return m_articleID; }
    void setArticleID(const QString& value) { m_articleID = value; }
    QString introduction() const { return m_introduction; }
    void setIntroduction(const QString& value) { m_introduction = value; }
    // "1" for a favourite of the signed-in user, "0" (or empty) otherwise.
    QString isCollection() const { return m_isCollection; }
    void setIsCollection(const QString& value) { m_isCollection = value; }
    QString ArcticleTitle() const { return m_arcticleTitle; }
    void setArcticleTitle(const QString& value) { m_arcticleTitle = value; }
    QString targUrl() const { return m_targUrl; }
    void setTargUrl(const QString& value) { m_targUrl = value; }
    QString BGImageUrl() const { return m_bgImageUrl; }
    void setBGImageUrl(const QString& value) { m_bgImageUrl = value; }

    // The filled fields, for the console.
    QString description() const;

private:
    QString m_pictureUrl;
    QString m_targetUrl;
    QString m_title;
    QString m_remarks;
    QString m_articleID;
    QString m_introduction;
    QString m_isCollection;
    QString m_arcticleTitle;
    QString m_targUrl;
    QString m_bgImageUrl;
};
