#include "core/sms/sms.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/text/gbk.h"

namespace korvane {

namespace {

constexpr const char* kFailed = "错误";
constexpr std::string_view kSuccess = "success:";

// Well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool wellFormedUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + len >= s.size())
            return false;
        for (std::size_t k = 1; k <= len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF))
                return false;
        }
        i += len + 1;
    }
    return true;
}

// The gateway answers in GBK; a reply that already is UTF-8 (plain ASCII
// included) is taken as it is.
std::string replyText(const std::string& bytes) {
    return wellFormedUtf8(bytes) ? bytes : gbkToUtf8(bytes);
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// One POST with an empty body to the URL; the reply's body, or nothing when
// the request failed (no connection, a timeout, an HTTP status that is no
// success). Safe on any thread: every request has its own handle, and the
// library is set up once. Nothing about the request is written anywhere —
// the URL holds the signature.
std::optional<std::string> postEmpty(const SmsGateway& gateway, const std::string& url) {
    static std::once_flag setUp;
    static bool ready = false;
    std::call_once(setUp, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!ready)
        return std::nullopt;

    std::unique_ptr<CURL, EasyDeleter> h(curl_easy_init());
    if (!h)
        return std::nullopt;
    curl_slist* list = nullptr;
    for (const char* line : {"Content-Type: text/html", "Accept: text/html, */*"}) {
        curl_slist* longer = curl_slist_append(list, line);
        if (!longer) {
            curl_slist_free_all(list);
            return std::nullopt;
        }
        list = longer;
    }
    std::unique_ptr<curl_slist, ListDeleter> headers(list);
    const long timeout = gateway.timeoutSeconds > 0 ? gateway.timeoutSeconds : SmsGateway{}.timeoutSeconds;
    std::string body;
    CURL* c = h.get();
    bool set = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_POSTFIELDS, "") == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout) == CURLE_OK;
    // No signals: the request may run on a worker thread.
    set = set && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    if (!set || curl_easy_perform(c) != CURLE_OK)
        return std::nullopt;
    long status = 0;
    if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status >= 300)
        return std::nullopt;
    return body;
}

std::string withoutTrailingSlash(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

std::int64_t smsTimestamp(std::time_t now) {
    // The local clock's reading taken as if it were UTC, then moved back
    // eight hours.
    std::tm local{};
    if (!localtime_r(&now, &local))
        return static_cast<std::int64_t>(now) - 28800;
    return static_cast<std::int64_t>(now) + local.tm_gmtoff - 28800;
}

std::string smsSignature(const std::string& password, std::int64_t timestamp, const std::string& signSuffix) {
    const std::string bytes = utf8ToGbk(password + "_" + std::to_string(timestamp) + signSuffix);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

std::string smsEncode(const std::string& message) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : utf8ToGbk(message)) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

// The account name and the phone go into the URL the same way as the
// message: letters and digits (all a gateway account or a phone number
// normally holds) stay as they are, and anything else cannot break the URL.
std::string myPost(const SmsGateway& gateway, const SmsAccount& account, const std::string& phone,
                   const std::string& message) {
    const std::int64_t timestamp = smsTimestamp(std::time(nullptr));
    const std::string url = withoutTrailingSlash(gateway.baseUrl) + "/houtai/sms.php" +
                            "?cpid=" + smsEncode(account.user) +
                            "&&password=" + smsSignature(account.password, timestamp, gateway.signSuffix) +
                            "&&channelid=2473" + "&&tele=" + smsEncode(phone) +
                            "&&msg=" + smsEncode(message) + "&&timestamp=" + std::to_string(timestamp);
    const auto reply = postEmpty(gateway, url);
    if (!reply)
        return kFailed;
    const std::string text = replyText(*reply);
    if (text.find(kSuccess) != std::string::npos)
        return "100";
    return text;
}

std::string mySMS_YE(const SmsGateway& gateway, const SmsAccount& account) {
    const std::int64_t timestamp = smsTimestamp(std::time(nullptr));
    const std::string url = withoutTrailingSlash(gateway.baseUrl) + "/houtai/sms_ye.php" +
                            "?userid=" + smsEncode(account.user) +
                            "&&password=" + smsSignature(account.password, timestamp, gateway.signSuffix) +
                            "&&timestamp=" + std::to_string(timestamp);
    const auto reply = postEmpty(gateway, url);
    if (!reply)
        return std::string(kFailed) + " ";
    const std::string text = replyText(*reply);
    // The balance follows a leading "success:".
    if (text.find(kSuccess) != std::string::npos)
        return text.substr(kSuccess.size());
    return std::string(kFailed) + " " + text;
}

std::string myRetPPhone(Database& db, const std::string& department, const std::string& person) {
    Query q =
        db.query("SELECT thePhone FROM SPerson WHERE DName = ? AND PName = ? LIMIT 2", {department, person});
    if (!q.next())
        return {};
    std::string phone = q.isNull(0) ? std::string() : q.getText(0);
    if (q.next())
        return {};
    return phone;
}

} // namespace korvane
