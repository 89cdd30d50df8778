#pragma once

namespace mirvo {

// Values of the reply envelope: r SUCCESS when handled; a d whose m is
// IS_ENCRYPT holds an encoded payload (WebserviceApi::Decrypt).
class ErrorCode {
public:
    static constexpr int SUCCESS = 1;
    static constexpr int IS_ENCRYPT = 1;
};

} // namespace mirvo
