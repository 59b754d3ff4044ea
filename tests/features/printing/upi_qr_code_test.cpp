/*
 * Paints a bill's payment link as a QR code into an image and decodes it again, which checks the
 * form, the painting and the link text together.
 */
#include "features/payments/application/upi_qr_form.h"
#include "features/printing/application/qr_code.h"
#include "pdf_tools.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(UpiQrCode, BillLinkReadsBackFromItsQrCode)
{
    PosBill bill;
    bill.billNumber = QStringLiteral("B-12");
    UpiQrForm form = billQrForm(bill, { QStringLiteral("cafe@bank"), QStringLiteral("Cafe Arun"), {}, {} });
    // The typed `99.5` has to reach the link as `99.50`, with two decimals.
    form.setAmountText(QStringLiteral("99.5"));
    ASSERT_TRUE(form.link());

    QImage image(320, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The 240 pixel square is centred in 320, which leaves 40 pixels of white on each side.
    ASSERT_TRUE(paintQrCode(painter, *form.link(), QRectF(40, 40, 240, 240)));
    painter.end();
    EXPECT_EQ(test::decodeQrCodes(image),
        QStringList { QStringLiteral("upi://pay?pa=cafe%40bank&pn=Cafe+Arun&am=99.50&cu=INR&tn=Bill+B-12") });
}

} // namespace
} // namespace dovrenta
