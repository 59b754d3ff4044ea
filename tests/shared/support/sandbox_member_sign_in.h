#pragma once

#include "features/auth/application/auth_controller.h"
#include "http_session_fixture.h"
#include "support/fake_shell_services.h"

namespace dovrenta::test {

// Signs that member of the sample restaurant in on the sandbox and makes them
// the signed-in user of the container, with their role's own permissions.
inline void signInSandboxMember(SessionFixture& session, const QString& mobileNumber)
{
    session.signIn(mobileNumber);
    for (const sandbox::SandboxStaffMember& member :
        session.sandbox.service().store().tenants().front().staff) {
        if (member.mobileNumber == mobileNumber) {
            AppUser user = shellUser(appRoleFromApi(member.role));
            user.id = member.id;
            user.name = member.name;
            user.mobileNumber = member.mobileNumber;
            session.container.read(authControllerProvider.notifier()).publishSignedInUser(user);
        }
    }
}

} // namespace dovrenta::test
