// Work over about 50 ms (a synthesis, a tapped design) runs off the
// window's thread: RunInBackground hands `work` to Qt's thread pool and
// `done` its result on the thread of `receiver` once it ends -- unless the
// receiver is destroyed first, when the result is dropped. The work must
// catch what it throws (no exception may cross a thread) and share, not
// borrow, what it reads (a TSharedBuild), since the window may go on and
// start other work meanwhile; `done` decides whether its result still
// belongs to what the window shows.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

template <class Work, class Done>
void RunInBackground(QObject* receiver, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}
