/*
 * Check first drops stale failure records, then takes the bearer token from the header and
 * compares it with both configured tokens. A wrong or missing token is refused with 429 while its
 * client is shut out, and with 401 otherwise, after the failure is noted. A right token passes at
 * once, with 403 only when it asks for control it lacks. NoteFailure and ForgetOld keep the
 * per-client failure times, and the lockout, in failures_.
 */
#include "remote/AccessGate.h"

#include "common/DateTime.h"
#include "remote/AccessTokens.h"

namespace gasmixer {

namespace {

// The clock counts in days, so one minute is 60 s over the seconds in a day.
constexpr double Minute = 60.0 / SecondsPerDay;
constexpr std::size_t FailuresRefused = 10;

// The scheme is matched without regard to case, and the rest is returned as it is. A shorter or
// different header gives an empty token, which SameToken matches to nothing.
std::string_view BearerToken(std::string_view authorization)
{
    constexpr std::string_view scheme = "Bearer ";
    if (authorization.size() < scheme.size()) return {};
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(authorization[i])) !=
            std::tolower(static_cast<unsigned char>(scheme[i])))
            return {};
    return authorization.substr(scheme.size());
}

}  // namespace

AccessGate::Answer AccessGate::Check(const std::string& client, std::string_view authorization, AccessNeeded needed)
{
    const double now = clock_.Elapsed();
    ForgetOld(now);
    const std::string_view token = BearerToken(authorization);
    // Both comparisons run every time, so the answer's timing tells nothing.
    const bool control = SameToken(token, tokens_.Control);
    const bool read = SameToken(token, tokens_.Read);
    if (!control && !read) {
        // The lockout is only consulted after both comparisons fail, and while it holds, further
        // failures are not counted.
        if (const auto found = failures_.find(client); found != failures_.end() && found->second.RefusedUntil > now)
            return {429, "Too many failed attempts: try again in a minute"};
        NoteFailure(client, now);
        return {401, token.empty() ? "A bearer token is needed" : "Unknown token"};
    }
    // A control token without AllowControl still reads.
    const bool mayControl = control && tokens_.AllowControl;
    if (needed == AccessNeeded::Control && !mayControl)
        return {403, tokens_.AllowControl ? "The read token cannot control the mixer"
                                          : "Control is not allowed on this mixer"};
    return {0, {}, mayControl};
}

void AccessGate::NoteFailure(const std::string& client, double now)
{
    Failures& failures = failures_[client];
    failures.Times.push_back(now);
    // On the tenth failure within the minute, the client is shut out for a minute and its count
    // starts over.
    if (failures.Times.size() >= FailuresRefused) {
        failures.RefusedUntil = now + Minute;
        failures.Times.clear();
    }
}

// Bounded by the clients that failed within the last minute.
void AccessGate::ForgetOld(double now)
{
    for (auto it = failures_.begin(); it != failures_.end();) {
        auto& times = it->second.Times;
        while (!times.empty() && times.front() <= now - Minute) times.pop_front();
        // A client's entry goes once it has no failure in the last minute and its lockout has
        // passed.
        if (times.empty() && it->second.RefusedUntil <= now) it = failures_.erase(it);
        else ++it;
    }
}

}  // namespace gasmixer
