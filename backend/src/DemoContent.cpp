/*
 * Fills a Store with demo content built from the fixed tables below: 35 articles, 4
 * advertisements, 12 services, a demo user with two favourites, and, on request, 20 cities. seed
 * runs in one transaction and only adds what is absent, so it can be called on every start. The
 * seeding helpers derive each new item's id as the current count plus one, and use that id to
 * build picture and page paths.
 */
#include "DemoContent.h"

#include "Store.h"

namespace backend {

namespace {
struct Topic {
    const char* title;
    const char* introduction;
};

const char* const kStyles[] = {"北欧", "新中式", "现代简约", "日式原木", "美式乡村", "工业", "轻奢"};
const Topic kTopics[] = {
    {"客厅装修全攻略", "从沙发背景墙到灯光布置，一步步打造舒适的会客空间。"},
    {"卧室软装搭配指南", "床品、窗帘与墙面色调相互呼应，让卧室安静又温馨。"},
    {"厨房收纳与动线设计", "洗、切、炒的动线合理安排，小厨房也能井井有条。"},
    {"卫生间防水与干湿分离", "做好防水层和干湿分离，卫生间从此告别潮湿和异味。"},
    {"阳台改造灵感", "把阳台变成书房、茶室或小花园，多出一片生活天地。"},
};

const char* const kAdverts[][2] = {
    {"新春家装节 全屋套餐直降万元", "活动期间签约全包套餐，立减一万元，再送全屋甲醛检测。"},
    {"免费上门量房 预约即送设计方案", "资深设计师上门量房，三天内出平面方案，不满意不收费。"},
    {"旧房翻新季 焕新只需15天", "厨卫翻新、墙面刷新、水电改造，一站式搞定老房子。"},
    {"软装搭配节 满5000减800", "窗帘、灯具、地毯和装饰画，设计师一对一搭配。"},
};

const char* const kServices[][2] = {
    {"免费量房", "专业量房师上门，精确测量每一个房间"},
    {"设计方案定制", "根据户型和预算，量身定制效果图与施工图"},
    {"全包装修", "设计、材料、施工一价全包，透明报价"},
    {"半包装修", "主材自选，辅材与施工由我们负责"},
    {"旧房翻新", "老房改造，空间重新规划，焕然一新"},
    {"局部改造", "厨房、卫生间、阳台等局部空间改造"},
    {"水电改造", "国标线材管材，隐蔽工程全程拍照留档"},
    {"防水补漏", "精准检测漏点，专业防水施工，质保五年"},
    {"墙面翻新", "环保涂料，铲墙、找平、刷漆一站完成"},
    {"软装搭配", "家具、灯饰、布艺与饰品的整体搭配"},
    {"家具定制", "衣柜、橱柜、书柜按尺寸定制，环保板材"},
    {"售后保修", "完工后两年免费保修，终身维护服务"},
};

struct City {
    const char* id;
    const char* name;
    const char* provinceId;
    const char* province;
};

const City kCities[] = {
    {"110100", "北京市", "110000", "北京市"},       {"310100", "上海市", "310000", "上海市"},
    {"120100", "天津市", "120000", "天津市"},       {"500100", "重庆市", "500000", "重庆市"},
    {"440100", "广州市", "440000", "广东省"},       {"440300", "深圳市", "440000", "广东省"},
    {"440600", "佛山市", "440000", "广东省"},       {"441900", "东莞市", "440000", "广东省"},
    {"330100", "杭州市", "330000", "浙江省"},       {"330200", "宁波市", "330000", "浙江省"},
    {"320100", "南京市", "320000", "江苏省"},       {"320500", "苏州市", "320000", "江苏省"},
    {"510100", "成都市", "510000", "四川省"},       {"420100", "武汉市", "420000", "湖北省"},
    {"430100", "长沙市", "430000", "湖南省"},       {"610100", "西安市", "610000", "陕西省"},
    {"370100", "济南市", "370000", "山东省"},       {"370200", "青岛市", "370000", "山东省"},
    {"350100", "福州市", "350000", "福建省"},       {"350200", "厦门市", "350000", "福建省"},
};

// The tables hold UTF-8 literals, so each one is decoded explicitly.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

void DemoContent::seed(Store& store)
{
    // Each part is checked on its own, so a store that has articles but no services gets only the
    // services.
    store.inTransaction([&store] {
        if (store.articleCount() == 0)
            seedArticles(store);
        if (store.adverts().isEmpty())
            seedAdverts(store);
        if (store.serviceCount() == 0)
            seedServices(store);
        if (!store.userByPhone(text(kDemoPhone)))
            seedDemoUser(store);
    });
}

void DemoContent::seedArticles(Store& store)
{
    const int styles = int(std::size(kStyles));
    const int topics = int(std::size(kTopics));
    // The style and topic counts are coprime, so the 35 pairs are all different.
    for (int i = 0; i < styles * topics; ++i) {
        // Assumes the store's ids run on from its count, so that the file names below match the
        // article's id.
        const qint64 id = store.articleCount() + 1;
        const QString style = text(kStyles[i % styles]);
        const Topic& topic = kTopics[i % topics];
        ArticleRecord article;
        article.title = style + QStringLiteral("风格｜") + text(topic.title);
        article.introduction = style + QStringLiteral("风格家居，") + text(topic.introduction);
        article.pictureUrl = QStringLiteral("pictures/article-%1.jpg").arg(id);
        // Some pages carry their id in the query, so that links with a "?" occur too.
        article.targetUrl = id % 4 == 0 ? QStringLiteral("pages/article.html?id=%1").arg(id)
                                        : QStringLiteral("pages/article/%1.html").arg(id);
        if (id == 2)
            article.pageTitle = QString();  // a page without a document title
        store.addArticle(article);
    }
}

void DemoContent::growArticles(Store& store, int count)
{
    store.inTransaction([&store, count] {
        // Counting starts after the current articles, so a store that already holds count or more
        // gets none; 35 articles grown to 50 gives ids 36 to 50.
        for (int id = store.articleCount() + 1; id <= count; ++id) {
            ArticleRecord article;
            article.title = QStringLiteral("第%1篇 家居灵感").arg(id);
            article.introduction = QStringLiteral("从配色到收纳，一步步打造舒适的家。");
            article.pictureUrl = QStringLiteral("pictures/article-%1.jpg").arg(id);
            article.targetUrl = QStringLiteral("pages/article/%1.html").arg(id);
            store.addArticle(article);
        }
    });
}

void DemoContent::seedAdverts(Store& store)
{
    for (const auto& [title, remarks] : kAdverts) {
        // Ids come from the current advert count, which is 0 when seed calls this, so the files
        // are numbered 1 to 4.
        const qint64 id = store.adverts().size() + 1;
        store.addAdvert({0, text(title), text(remarks), QStringLiteral("pictures/advert-%1.jpg").arg(id),
                         QStringLiteral("pages/advert/%1.html").arg(id)});
    }
}

void DemoContent::seedServices(Store& store)
{
    for (const auto& [title, remarks] : kServices) {
        // As with the adverts, the numbering starts from the current count, giving 1 to 12 on an
        // empty store.
        const qint64 id = store.serviceCount() + 1;
        store.addService({0, text(title), text(remarks), QStringLiteral("pictures/service-%1.jpg").arg(id),
                          QStringLiteral("pages/service/%1.html").arg(id)});
    }
}

void DemoContent::seedDemoUser(Store& store)
{
    std::optional<UserRecord> user = store.createUser(text(kDemoPhone), text(kDemoPasswordMd5));
    // An empty result means no user was created, and then none of the profile below is set.
    if (!user)
        return;
    user->name = QStringLiteral("体验用户");
    user->gender = QStringLiteral("1");
    user->provinceId = QStringLiteral("440000");
    user->province = QStringLiteral("广东省");
    // "userCityId" holds the city's name, as a city update leaves it.
    user->cityId = QStringLiteral("深圳市");
    user->city = QStringLiteral("深圳市");
    user->houseArea = QStringLiteral("120");
    user->communityName = QStringLiteral("海景花园");
    user->bedroomQty = QStringLiteral("3");
    user->livingroomQty = QStringLiteral("2");
    user->bathroomQty = QStringLiteral("1");
    // The profile is saved in a separate update after creation; the favourites added next are
    // articles 3 and 1.
    store.updateUser(*user);
    store.addFavourite(user->id, 3);
    store.addFavourite(user->id, 1);
}

void DemoContent::seedCities(Store& store)
{
    // Unlike seed, this does not check what the store already holds; all 20 cities are added on
    // every call, in one transaction.
    store.inTransaction([&store] {
        for (const City& city : kCities)
            store.addCity({text(city.id), text(city.name), text(city.provinceId), text(city.province)});
    });
}

} // namespace backend
