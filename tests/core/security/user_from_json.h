#pragma once

#include "features/auth/data/app_user.h"

namespace dovrenta::test {

// The user of a JSON text as the service sends it.
inline AppUser userFrom(const char* text)
{
    return AppUser::fromJson(Json::parse(text));
}

} // namespace dovrenta::test
