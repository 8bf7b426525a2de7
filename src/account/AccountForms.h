#pragma once

#include <memory>

class CommenView;

// The two forms shared by registration and password reset: the number with its SMS code, and
// the new password entered twice.
class AccountForms {
public:
    AccountForms() = delete;

    // Number (phone pad) and code (default keyboard), "下一步" and "获取验证码".
    static std::shared_ptr<CommenView> codeStep();
    // Both fields secure with the default keyboard, "完成" and no secondary button.
    static std::shared_ptr<CommenView> passwordStep();
};
