#pragma once

#include "app/BaseViewController.h"

#include <QString>

// The sign-in screen. `isPresent` is set when the third tab presented it; `articleID` holds the
// favourite to add once signed in, when a favourite button presented it.
class LoginViewController : public BaseViewController {
public:
    bool isPresent() const { return m_isPresent; }
    void setIsPresent(bool isPresent) { m_isPresent = isPresent; }
    QString articleID() const { return m_articleID; }
    void setArticleID(const QString& articleID) { m_articleID = articleID; }

private:
    bool m_isPresent = false;
    QString m_articleID;
};
