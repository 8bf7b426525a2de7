#pragma once

#include "app/BaseViewController.h"

#include <QString>

#include <memory>

class CommenView;

// The first step of registration: the number and its SMS code. "下一步" hands both to the
// second step, pushed on the same stack.
class RegisterViewController : public BaseViewController {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    void initView();
    // "获取验证码": requests a code for the number (type "1").
    void sendYanzheng();
    // "下一步": goes on to the password step.
    void nextSetup();

    std::shared_ptr<CommenView> common() const { return m_common; }

    static inline const QString kSendFailedText = QStringLiteral("发送失败，请稍后再试！");
    static inline const QString kEmptyFieldsText = QStringLiteral("请输入手机号和验证码！");

private:
    std::shared_ptr<CommenView> m_common;
};
