/*
 * Configures curl easy handles the same way for every request and turns a failed transfer into a
 * Russian sentence. EnsureCurlInit runs curl's global set-up before any handle is made.
 * SetCommonOptions and SetProxyOptions prepare a handle before its transfer, and TransferFailure
 * reads the effective URL and the timings back from that same handle after it fails. CurlReason
 * instead returns curl's own wording for the log.
 */
#include "net/curl_common.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "util/error.h"
#include "util/text.h"

namespace orv::net_detail {

void EnsureCurlInit() {
    static std::once_flag once;
    // call_once runs curl's global initialisation a single time per process, even when several
    // threads start requests at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
long FloorSeconds(const NetTimeouts& timeouts) {
    // The environment value is used only when it parses as a positive integer; otherwise the
    // configured window, raised to at least 1 s so the division below never divides by zero.
    if (const char* env = std::getenv("ORVANTA_NET_FLOOR_SECONDS")) {
        std::int32_t v = 0;
        if (ParseIntegerText(env, v) && v > 0)
            return v;
    }
    return std::max(1L, timeouts.floorSeconds);
}
}  // namespace

void SetCommonOptions(CURL* curl, const NetTimeouts& timeouts) {
    // Without signals curl can run on a worker thread; its time-outs then come from its own clock
    // rather than alarms.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    // The floor speed: under floorBytes in floorSeconds, as curl's average over that window.
    const long window = FloorSeconds(timeouts);
    // Rounds up: floorBytes 1000 over a 30 s window gives (1000 + 29) / 30 = 34 bytes a second;
    // the floor of 1 keeps a positive limit even when floorBytes is 0.
    const long floor = std::max(1L, (timeouts.floorBytes + window - 1) / window);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, floor);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, window);
    // An overallSeconds of 0 or less sets no overall limit at all.
    if (timeouts.overallSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeouts.overallSeconds);
    // Only http and https are accepted, for the first request and for any redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
}

namespace {
// "host:port" of the request's address, without user or password.
std::string ServerOf(CURL* curl) {
    char* url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    std::string u = url != nullptr ? url : "";
    const size_t scheme = u.find("://");
    if (scheme != std::string::npos)
        u = u.substr(scheme + 3);
    u = u.substr(0, u.find('/'));
    const size_t at = u.rfind('@');
    return at == std::string::npos ? u : u.substr(at + 1);
}
}  // namespace

// curl's own text (errorBuffer) is English and left out: the sentence says what failed.
std::string TransferFailure(CURL* curl, CURLcode code, const char* /*errorBuffer*/,
                            const NetTimeouts& timeouts, const ProxySettings& proxy) {
    // Each party in the case its sentence needs: who (nominative), with whom (instrumental),
    // to whom (dative). The first hop of a request through a proxy is the proxy.
    struct Party {
        std::string who, with, to;
    };
    const std::string at = ServerOf(curl);
    const Party server{"сервер обновлений " + at, "сервером обновлений " + at,
                       "серверу обновлений " + at};
    const std::string proxyAt = proxy.host + ":" + proxy.port;
    const Party proxyServer{"прокси-сервер " + proxyAt, "прокси-сервером " + proxyAt,
                            "прокси-серверу " + proxyAt};
    // When the proxy is in use, connecting, sending and receiving failures name the proxy, since
    // it is the first hop; the overall time-out, slow transfer, DNS and TLS sentences name the
    // update server or proxy explicitly.
    const Party& first = proxy.use ? proxyServer : server;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: {
            // The _T timings are in microseconds, hence the factor 1000000 in the comparisons
            // below.
            curl_off_t total = 0, connect = 0;
            curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &total);
            curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect);
            // A connect time of 0 means no connection was made; with a 60 s overall limit and 10 s
            // elapsed, that is the connect time-out and the first hop is named.
            if (connect == 0 && total < timeouts.overallSeconds * 1000000) {
                return first.who + " не ответил на подключение за " +
                       std::to_string(timeouts.connectSeconds) + " с";
            }
            // Half a second of slack: a transfer that stopped at 59.6 s of a 60 s limit is taken
            // as the overall time-out.
            if (timeouts.overallSeconds > 0 &&
                total + 500000 >= timeouts.overallSeconds * 1000000) {
                return "запрос к " + server.to + " не завершился за " +
                       std::to_string(timeouts.overallSeconds) + " с";
            }
            // Otherwise the low-speed check stopped it; the window shown is the one actually set,
            // the environment override included.
            return server.who + " передаёт данные слишком медленно: меньше " +
                   std::to_string(timeouts.floorBytes) + " байт за " +
                   std::to_string(FloorSeconds(timeouts)) + " с";
        }
        case CURLE_COULDNT_RESOLVE_HOST:
            return "не найден адрес: имя сервера обновлений " + at + " не удалось разрешить (DNS)";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "не найден адрес: имя прокси-сервера " + proxyAt + " не удалось разрешить (DNS)";
        case CURLE_COULDNT_CONNECT:
            return "не удалось подключиться: " + first.who + " не принимает соединения";
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            return "соединение с " + first.with + " оборвалось до конца ответа";
        case CURLE_SEND_ERROR:
            return "не удалось отправить запрос: соединение с " + first.with + " оборвалось";
        case CURLE_GOT_NOTHING:
            return first.who + " закрыл соединение, ничего не ответив";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            // Every TLS failure names the update server, even when the request goes through the
            // proxy.
            return "защищённое соединение (TLS) с " + server.with + " не установлено";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "защищённое соединение (TLS) с " + server.with +
                   " не установлено: сертификат сервера не прошёл проверку";
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return "неверный адрес сервера обновлений";
        default:
            // A code we have no sentence for: its number, for whoever reads the log.
            return "ошибка сети при обращении к " + first.to + " (код curl " +
                   std::to_string(static_cast<int>(code)) + ")";
    }
}

void SetProxyOptions(CURL* curl, const ProxySettings& proxy, ProxyUse use) {
    // With the proxy off, List sets an empty proxy, which makes curl use none, not even one from
    // the environment; Download sets nothing and keeps curl's own default.
    if (!proxy.use) {
        if (use == ProxyUse::List)
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    std::int32_t port;
    // The port is checked before any proxy option is set, so a bad port leaves the handle without
    // proxy settings; 0 to 65535 pass.
    if (!ParseIntegerText(proxy.port, port) || port < 0 || port > 65535)
        throw Error("Неверный порт прокси-сервера: " + proxy.port);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.host.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(port));
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // Download sends the login and password always, even empty ones; List sends them only when a
    // login is given.
    if (use == ProxyUse::Download || !proxy.login.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.login.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.pass.c_str());
        // More than one method: curl first asks without credentials and answers the challenge.
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
}

std::string CurlReason(CURLcode code, const char* errorBuffer) {
    // curl's detailed message wins when it filled the buffer; an empty buffer falls back to curl's
    // generic text for the code.
    if (errorBuffer != nullptr && errorBuffer[0] != 0)
        return errorBuffer;
    return curl_easy_strerror(code);
}

}  // namespace orv::net_detail
