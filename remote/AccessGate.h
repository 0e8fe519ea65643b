#pragma once

#include "common/MonotonicClock.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace gasmixer {

// What a request asks to do.
enum class AccessNeeded { Read, Control };

// Who may do what: a read token reads, a control token reads and controls
// while control is allowed. A client that fails 10 times within a minute has
// its wrong tokens refused for a minute without a look. A right token always
// passes: everyone behind an SSH tunnel shares one address, and a Stop must
// never wait for someone else's typing.
class AccessGate {
public:
    struct Tokens {
        std::string Read;
        std::string Control;
        bool AllowControl = false;
    };
    // The HTTP status of a refusal and its reason; status 0 lets it through,
    // and says whether the token may control as well.
    struct Answer {
        int Status = 0;
        std::string Reason;
        bool MayControl = false;
        bool Allowed() const { return Status == 0; }
    };

    explicit AccessGate(const MonotonicClock& clock) : clock_(clock) {}

    void SetTokens(Tokens tokens) { tokens_ = std::move(tokens); }
    // `authorization` is the request's Authorization header, "Bearer <token>".
    Answer Check(const std::string& client, std::string_view authorization, AccessNeeded needed);

private:
    struct Failures {
        std::deque<double> Times;  // monotonic days, within the last minute
        double RefusedUntil = 0.0;
    };
    void NoteFailure(const std::string& client, double now);
    void ForgetOld(double now);

    const MonotonicClock& clock_;
    Tokens tokens_;
    std::map<std::string, Failures> failures_;
};

}  // namespace gasmixer
