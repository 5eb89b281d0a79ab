// Parse and write speed of Tamb.JSON against nlohmann::json on the same text:
// an object of about 5 MB holding request templates (strings, header lists,
// nested settings objects). Both sides start from the UTF-8 bytes and end with
// UTF-8 bytes, so Tamb.JSON's conversion to and from UTF-16 is counted.
//
// Prints: bench json_vs_nlohmann_ratio = X ratio (goal 2.0)
#include "Tamb/JSON/JSON.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr const char* kKey = "json_vs_nlohmann_ratio";
constexpr std::size_t kTargetBytes = 5 * 1024 * 1024;
constexpr int kRounds = 7;

std::string RequestTemplates()
{
    static const char* const methods[] = {"GET", "POST", "PUT", "DELETE", "PATCH"};
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (int i = 0; root.dump().size() < kTargetBytes; ++i) {
        // Grow in batches; dumping after every template would be slow.
        for (int k = 0; k < 500; ++k, ++i) {
            const std::string n = std::to_string(i);
            nlohmann::ordered_json body = {{"id", i},
                                           {"name", "Item \"" + n + "\""},
                                           {"tags", {"alpha", "beta", "gamma/" + n}},
                                           {"price", i * 0.25}};
            nlohmann::ordered_json request = {
                {"name", "Template " + n},
                {"url", "https://api.example.com/v1/items/" + n + "?expand=owner&lang=en"},
                {"method", methods[i % 5]},
                {"headers",
                 {"Content-Type: application/json", "Accept: */*", "X-Request-Id: " + n,
                  "Authorization: Bearer abcdef0123456789abcdef0123456789"}},
                {"body", body.dump(2)},
                {"settings",
                 {{"readTimeout", 30000},
                  {"connectTimeout", 5000},
                  {"handleRedirects", true},
                  {"allowCookies", (i % 2) == 0},
                  {"compressor", nullptr}}},
                {"notes", "Line one\r\nLine two\twith tab, caf\xc3\xa9 \xe2\x82\xac " + n}};
            root["template-" + n] = std::move(request);
        }
        --i;
    }
    return root.dump();
}

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestOf(const std::function<void()>& work)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round)
        best = std::min(best, SecondsOf(work));
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i)
        wanted = wanted || std::string(argv[i]) == kKey;
    if (!wanted)
        return 0;

    const std::string text = RequestTemplates();
    std::size_t sink = 0;

    const double tamb = BestOf([&] {
        const Tamb::IJValue value = Tamb::ParseJson(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        sink += value->ToJSON().toUtf8().size();
    });
    const double nlohmann = BestOf([&] {
        const nlohmann::json value = nlohmann::json::parse(text);
        sink += value.dump().size();
    });

    // For information: the forgiving parser alone, as used for text that is
    // not plain JSON.
    const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double forgiving = BestOf([&] { sink += Tamb::JsonParserDetail::ParseForgiving(utf16)->AsObject()->Count(); });

    std::fprintf(stderr,
                 "json: %.1f MB, Tamb.JSON parse+write %.1f ms, nlohmann::json parse+dump %.1f ms, "
                 "Tamb.JSON forgiving parse alone %.1f ms (%zu)\n",
                 text.size() / 1048576.0, tamb * 1000, nlohmann * 1000, forgiving * 1000, sink);
    std::printf("bench %s = %.2f ratio (goal 2.0)\n", kKey, tamb / nlohmann);
    return 0;
}
