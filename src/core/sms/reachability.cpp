/*
 * Tells whether an http(s) address answers by sending one HEAD request through libcurl, following
 * up to five redirects and dropping any body. The library is set up once per process, and each
 * call has its own handle.
 */
#include "core/sms/reachability.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace korvane {

namespace {

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Claims every byte it is given, because a write callback that returns less makes curl abort the
// transfer.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

} // namespace

bool webAddressAnswers(const std::string& url, long timeoutSeconds) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return false;
    // If the one-time setup fails, every later call returns false without trying again.
    static std::once_flag setUp;
    static bool ready = false;
    std::call_once(setUp, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!ready)
        return false;
    std::unique_ptr<CURL, EasyDeleter> h(curl_easy_init());
    if (!h)
        return false;
    CURL* c = h.get();
    // A timeout of 0 or less becomes 1 second.
    const long timeout = timeoutSeconds > 0 ? timeoutSeconds : 1;
    bool set = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    // The headers are enough; a page that refuses HEAD still answered.
    set = set && curl_easy_setopt(c, CURLOPT_NOBODY, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discard) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    if (!set || curl_easy_perform(c) != CURLE_OK)
        return false;
    long status = 0;
    if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return false;
    // The status comes from the last response after redirects. For example, 200 or 405 gives true,
    // while 404 gives false, and so does 0 (no HTTP status).
    return status > 0 && (status < 400 || status == 405);
}

} // namespace korvane
