/*
 * Builds the two account forms by filling a key-to-text map, turning it into a model through the
 * dictionary mapper and handing that to CommenView::initViewWithInfo. The map keys must match the
 * model's property names, so a misspelt key leaves that text null. passwordStep then changes the
 * finished form's fields, because the form gives every first row the phone pad.
 */
#include "account/AccountForms.h"

#include "account/CommenView.h"
#include "account/LgoinModel.h"
#include "platform/kit/DictionaryMapper.h"
#include "platform/ui/TextField.h"

std::shared_ptr<CommenView> AccountForms::codeStep()
{
    const QVariantMap layout{{QStringLiteral("fristLine"), QStringLiteral("请输入手机号")},
                             {QStringLiteral("fristPic"), QStringLiteral("img13")},
                             {QStringLiteral("secondLine"), QStringLiteral("短信验证码")},
                             {QStringLiteral("secondPic"), QStringLiteral("img15")},
                             {QStringLiteral("buttonTitle"), QStringLiteral("下一步")},
                             {QStringLiteral("subTitle"), QStringLiteral("获取验证码")}};
    return CommenView::initViewWithInfo(kit::DictionaryMapper::objectWithKeyValues<LgoinModel>(layout));
}

std::shared_ptr<CommenView> AccountForms::passwordStep()
{
    // An empty subTitle matches neither title that CommenView recognises, so this form gets no
    // secondary button.
    const QVariantMap layout{{QStringLiteral("fristLine"), QStringLiteral("请输入密码")},
                             {QStringLiteral("fristPic"), QStringLiteral("img14")},
                             {QStringLiteral("secondLine"), QStringLiteral("请输入密码")},
                             {QStringLiteral("secondPic"), QStringLiteral("img14")},
                             {QStringLiteral("buttonTitle"), QStringLiteral("完成")},
                             {QStringLiteral("subTitle"), QString()}};
    auto form = CommenView::initViewWithInfo(kit::DictionaryMapper::objectWithKeyValues<LgoinModel>(layout));
    // The form gives its first row the phone pad; here it takes a password.
    form->firstTF()->setSecureTextEntry(true);
    // Without this reset the first password row would keep the phone pad that build gives it.
    form->firstTF()->setKeyboardType(ui::KeyboardType::Default);
    form->secondTF()->setSecureTextEntry(true);
    return form;
}
