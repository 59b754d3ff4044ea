#pragma once

#include "sandbox_service.h"

#include <gtest/gtest.h>

namespace dovrenta::test {

// A member of the sample restaurant, signed in, calling the sandbox's routes
// straight through its router.
class SandboxRouteClient {
public:
    SandboxRouteClient(sandbox::SandboxService& service, const QString& mobileNumber)
        : service_(service)
    {
        const sandbox::SandboxTenant& tenant = service.store().tenants().front();
        tenantToken_ = service.sessions().grantTenant(tenant).token.toLatin1();
        for (const sandbox::SandboxStaffMember& member : tenant.staff) {
            if (member.mobileNumber == mobileNumber) {
                memberId_ = member.id.toStdString();
                accessToken_ = service.sessions().openSession(tenant, member).accessToken.toLatin1();
            }
        }
        EXPECT_FALSE(accessToken_.isEmpty()) << mobileNumber.toStdString();
    }

    const std::string& memberId() const { return memberId_; }

    // The headers that sign a request in as this member.
    QList<QPair<QByteArray, QByteArray>> signedInHeaders() const
    {
        return { { "X-Tenant-Token", tenantToken_ }, { "Authorization", "Bearer " + accessToken_ },
            { "Content-Type", "application/json" } };
    }

    // The answer's envelope; an answer with another status than `status` fails the test.
    Json send(
        const QByteArray& method, const QString& path, const Json& body = nullptr, int status = 200) const
    {
        return sendText(
            method, path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()), status);
    }

    // The same with a body sent as it is, JSON or not.
    Json sendText(
        const QByteArray& method, const QString& path, const QByteArray& body, int status = 200) const
    {
        const int queryAt = path.indexOf(u'?');
        sandbox::SandboxRequest request { method, u"/api/v1"_qs + path.left(queryAt), {}, signedInHeaders(),
            body };
        if (queryAt >= 0) {
            request.query = QUrlQuery(path.mid(queryAt + 1));
        }
        const sandbox::SandboxReply reply = service_.router().dispatch(request);
        EXPECT_EQ(reply.status, status)
            << method.toStdString() << ' ' << path.toStdString() << ' ' << reply.body.toStdString();
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }

private:
    sandbox::SandboxService& service_;
    QByteArray tenantToken_;
    QByteArray accessToken_;
    std::string memberId_;
};

} // namespace dovrenta::test
