// The SMS gateway client: one text message, or the balance of the account,
// through the gateway's HTTP interface; and the phone of the applicant an
// approval notice goes to. No request throws: a failed request becomes the
// result texts below, which the callers show. The requests may run on any
// thread; nothing about them (the signature least of all) is logged.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "core/db/database.h"

namespace korvane {

// Where the gateway is and how long a request may take (korvane.ini).
struct SmsGateway {
    std::string baseUrl;    // scheme and host, no trailing slash needed
    std::string signSuffix; // "_" and six lower-case letters, fixed by the gateway
    int timeoutSeconds = 15;
};

// The organisation's account at the gateway (SUnit.SMS1, SMS2), as typed.
struct SmsAccount {
    std::string user;
    std::string password;
};

// The request timestamp: the local clock's seconds since 1970-01-01
// 00:00:00 minus eight hours (the gateway's clock runs on UTC+8).
std::int64_t smsTimestamp(std::time_t now);
// MD5 of password + "_" + timestamp + signSuffix over its GBK bytes, as 32
// lower-case hex digits.
std::string smsSignature(const std::string& password, std::int64_t timestamp, const std::string& signSuffix);
// The message as the gateway reads it: each GBK byte an ASCII letter or
// digit as itself, a blank as "+", any other as "%XX" (upper-case hex).
std::string smsEncode(const std::string& message);

// Sends one message: "100" when the gateway accepted it, "错误" when the
// request failed (no connection, HTTP error, timeout), otherwise the
// gateway's reply unchanged.
std::string myPost(const SmsGateway& gateway, const SmsAccount& account, const std::string& phone,
                   const std::string& message);
// The account's balance as the gateway reports it; "错误 " + the reply when
// the reply is no success; "错误 " when the request failed.
std::string mySMS_YE(const SmsGateway& gateway, const SmsAccount& account);

// The phone of the one person of that department with that name; empty
// when there is none or more than one. A failure of the book is thrown as
// DbError, as by every statement.
std::string myRetPPhone(Database& db, const std::string& department, const std::string& person);

} // namespace korvane
