#include "shared/widgets/row_list_model.h"

namespace dovrenta {

void RowListModelBase::setStatus(Status status, const QString& errorMessage)
{
    if (status != status_ || errorMessage != errorMessage_) {
        status_ = status;
        errorMessage_ = errorMessage;
        Q_EMIT statusChanged();
    }
}

} // namespace dovrenta

#include "moc_row_list_model.cpp"
