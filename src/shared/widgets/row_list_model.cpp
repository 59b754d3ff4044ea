/*
 * Stores a list's load status with its failure and signals only when either one differs.
 */
#include "shared/widgets/row_list_model.h"

namespace dovrenta {

void RowListModelBase::setStatus(Status status, std::exception_ptr error)
{
    if (status != status_ || error != error_) {
        status_ = status;
        error_ = error;
        Q_EMIT statusChanged();
    }
}

} // namespace dovrenta

#include "moc_row_list_model.cpp"
