/*
 * Fetches a packet list over HTTP with libcurl in one blocking call, and turns every failure into
 * a ListRequestError that carries the connection-failure message plus a detail. FetchList sets the
 * common and proxy options, collects the body through OnData into a Transfer, and lets the
 * request's onProgress callback stop the transfer. CheckNewest builds the list URL from the server
 * address, fetches it and reads the newest packet number. Instead of throwing, it folds any error
 * into a failure text.
 */
#include "net/list_request.h"

#include <memory>

#include "net/curl_common.h"
#include "net/net_texts.h"
#include "net/packet_list.h"
#include "net/server_address.h"
#include "util/text.h"

namespace orv {
namespace {

using namespace net_detail;

// Shared by both callbacks for one perform; the two flags let FetchList tell a user abort or an
// oversized answer apart from curl's generic callback error.
struct Transfer {
    const ListRequest* request;
    std::string body;
    bool aborted = false;
    bool tooLong = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never grows past maxBytes: with maxBytes 1000, 900
    // bytes held and 200 arriving, 1100 > 1000 refuses the whole piece, and the error return makes
    // curl_easy_perform fail.
    if (static_cast<std::int64_t>(t->body.size() + n) > t->request->maxBytes) {
        t->tooLong = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Only the received byte count is passed on; a callback returning false aborts through the
    // non-zero return, and without a callback the transfer always continues.
    if (t->request->onProgress && !t->request->onProgress(now)) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

}  // namespace

ListRequestError::ListRequestError(std::string detail)
    : Error(kServerConnectionFailed), detail_(std::move(detail)) {}

std::string FetchList(const ListRequest& request) {
    EnsureCurlInit();
    // Both handles are freed by their unique_ptr on every throw below; the header list starts
    // null.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        curl_slist_free_all);
    if (!curl)
        throw ListRequestError("curl_easy_init");
    CURL* h = curl.get();
    Transfer t{&request, {}};
    // curl writes its error text here during perform, so the buffer must live until after
    // TransferFailure reads it.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    SetCommonOptions(h, request.timeouts);
    try {
        // Proxy setup errors are rethrown as ListRequestError so callers of FetchList catch one
        // type.
        SetProxyOptions(h, request.proxy, ProxyUse::List);
    } catch (const Error& e) {
        throw ListRequestError(e.what());
    }
    for (const char* line : {"Accept: */*", "Accept-Language: ru",
                             "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)",
                             "Connection: Keep-Alive", "Content-Type: application/octet-stream"}) {
        // curl_slist_append returns the new list head, so ownership is released into the call and
        // taken back, keeping exactly one owner of the list.
        headers.reset(curl_slist_append(headers.release(), line));
    }
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // The transfer-info callback is only called while progress is switched on.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    CURLcode rc = curl_easy_perform(h);
    // The flags are checked before rc because an abort or a refused piece also makes rc fail and
    // would otherwise be reported as a transport failure.
    if (t.aborted)
        throw ListRequestError(kAbortedByUser);
    if (t.tooLong)
        throw ListRequestError("ответ длиннее " + std::to_string(request.maxBytes) + " байт");
    if (rc != CURLE_OK)
        throw ListRequestError(
            TransferFailure(h, rc, errorBuffer, request.timeouts, request.proxy));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A completed transfer with any status but 200 is still a failure, and its body is dropped.
    if (status != 200)
        throw ListRequestError("HTTP " + std::to_string(status));
    return t.body;
}

NewestCheck CheckNewest(const std::string& serverAddress, const ProxySettings& proxy,
                        const NetTimeouts& timeouts) {
    NewestCheck check;
    // A whitespace-only address counts as unset.
    if (Trim(serverAddress).empty()) {
        check.failure = "сервер обновлений не задан";
        return check;  // no server set: nothing is asked
    }
    try {
        ListRequest r;
        r.url = NormalizeServerAddress(serverAddress) + ListRequestPath(kStartupClient);
        r.proxy = proxy;
        r.timeouts = timeouts;
        const std::string answer = FetchList(r);
        check.newest = NewestPacketNumber(answer);
        // Zero means no number was found; if RequirePacketList does not throw, the answer is a
        // list that just lacks the number, which the next check reports.
        if (check.newest == 0)
            RequirePacketList(answer);  // throws saying what came instead
        if (check.newest == 0)
            check.failure = "сервер не назвал последний пакет: «" + QuoteAnswer(answer) + "»";
    } catch (const ListRequestError& e) {
        // Newest is reset so that callers reading only the number, such as CheckNewestPacket, see
        // 0 on every failure.
        check.newest = 0;
        check.failure = std::string(e.what()) + " (" + e.Detail() + ")";
    } catch (const Error& e) {
        check.newest = 0;
        check.failure = e.what();
    }
    return check;
}

int CheckNewestPacket(const std::string& serverAddress, const ProxySettings& proxy,
                      const NetTimeouts& timeouts) {
    return CheckNewest(serverAddress, proxy, timeouts).newest;
}

std::string ListProgressText(std::int64_t received, std::int64_t expected) {
    return std::to_string(received) + "/" + std::to_string(expected) + " байт ";
}

}  // namespace orv
