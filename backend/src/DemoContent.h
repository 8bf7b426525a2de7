#pragma once

namespace backend {

class Store;

// What a fresh back end holds so that the app can be tried: articles, advertisements and
// services about home decoration, and a demo user (13800138000 / 123456).
class DemoContent
{
public:
    static constexpr const char* kDemoPhone = "13800138000";
    static constexpr const char* kDemoPasswordMd5 = "e10adc3949ba59abbe56e057f20f883e";  // "123456"

    // Adds what is missing: content only into an empty store, the demo user when absent.
    static void seed(Store& store);
    // The cities that the city picker offers, with their ids and provinces.
    static void seedCities(Store& store);
    // Adds articles until the store holds `count`, each with a picture and a page of its own
    // (a long feed to scroll through), in one transaction.
    static void growArticles(Store& store, int count);

private:
    static void seedArticles(Store& store);
    static void seedAdverts(Store& store);
    static void seedServices(Store& store);
    static void seedDemoUser(Store& store);
};

} // namespace backend
