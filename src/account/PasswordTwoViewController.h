#pragma once

#include "app/BaseViewController.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class CommenView;

// The second step of a password reset: the new password twice. An accepted reset stores the
// user it returns and is followed by an automatic sign-in with the same number, code and
// password.
class PasswordTwoViewController : public BaseViewController {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    void initView();
    // "完成": checks the two passwords and sends them with the first step's number and code.
    void psdDown();

    // "phone" and "vcode" from the first step; set before the screen is shown.
    QVariantMap info() const { return m_info; }
    void setInfo(const QVariantMap& info) { m_info = info; }

    std::shared_ptr<CommenView> common() const { return m_common; }

    // Equal passwords of at least six UTF-16 code units.
    static inline const QString kPasswordRuleText = QStringLiteral("密码不符合规则！");

private:
    void replied(const QVariant& reply, const QVariantMap& parameters);

    QVariantMap m_info;
    std::shared_ptr<CommenView> m_common;
};
