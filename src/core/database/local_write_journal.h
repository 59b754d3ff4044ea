#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace dovrenta {

// The records this device writes locally, in order, so that a full pull can
// leave alone every record written after it began: the pages it fetched may
// predate such a write. One per local database, shared by every repository
// and the offline queue. Used on the UI thread only.
class LocalWriteJournal : public std::enable_shared_from_this<LocalWriteJournal> {
public:
    using Mark = quint64;

    // Holds its records as being written until it ends; they then count as
    // written at that moment, unless the write was undone. Lives in the frame
    // of the writing coroutine.
    class Writing {
    public:
        Writing(std::shared_ptr<LocalWriteJournal> journal, QStringList ids)
            : journal_(std::move(journal))
            , ids_(std::move(ids))
        {
            for (const QString& id : ids_) {
                ++journal_->writing_[id];
            }
        }
        ~Writing()
        {
            for (const QString& id : ids_) {
                if (!undone_) {
                    journal_->noteWritten(id);
                }
                if (--journal_->writing_[id] == 0) {
                    journal_->writing_.remove(id);
                }
            }
        }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

        // One more record of the same write (the id the service gave a new record).
        void add(const QString& id)
        {
            if (id.isEmpty() || ids_.contains(id)) {
                return;
            }
            ids_.append(id);
            ++journal_->writing_[id];
        }

        // The write was undone (its rows put back as they were) or the
        // service refused it: its records hold nothing a pull must keep, so
        // a pull stores the service's state over them.
        void undo() { undone_ = true; }

    private:
        std::shared_ptr<LocalWriteJournal> journal_;
        QStringList ids_;
        bool undone_ = false;
    };

    // Taken when a pull begins.
    Mark mark() const { return last_; }

    Writing writing(QStringList ids) { return Writing(shared_from_this(), std::move(ids)); }

    // The records written since `mark`, or being written now.
    QSet<QString> writtenSince(Mark mark) const
    {
        QSet<QString> ids;
        for (auto written = written_.cbegin(); written != written_.cend(); ++written) {
            if (written.value() > mark) {
                ids.insert(written.key());
            }
        }
        for (auto writing = writing_.cbegin(); writing != writing_.cend(); ++writing) {
            ids.insert(writing.key());
        }
        return ids;
    }

private:
    void noteWritten(const QString& id) { written_.insert(id, ++last_); }

    Mark last_ = 0;
    QHash<QString, Mark> written_;
    QHash<QString, int> writing_;
};

} // namespace dovrenta
