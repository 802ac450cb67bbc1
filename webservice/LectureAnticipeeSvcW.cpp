/*
 * Runs pairs of functions in the order given: Lancer queues them, and Boucle, on a single worker
 * thread, runs the first of each pair and posts the second to the context object's event loop. The
 * mutex guards the queue and the end flag. The destructor joins the worker before it deletes the
 * context, since the worker posts to it.
 */
#include "webservice/LectureAnticipeeSvcW.h"

#include <QMetaObject>
#include <QObject>

TLecteurAnticipeSvcW::TLecteurAnticipeSvcW() : contexte_(std::make_unique<QObject>()) {}

TLecteurAnticipeSvcW::~TLecteurAnticipeSvcW()
{
    {
        std::lock_guard verrou(verrou_);
        fin_ = true;
        travaux_.clear();
    }
    reveil_.notify_all();
    if (fil_.joinable())
        fil_.join();
    // The calls posted to the context and not run yet go with it.
    contexte_.reset();
}

void TLecteurAnticipeSvcW::Lancer(std::function<void()> lecture, std::function<void()> suite)
{
    {
        std::lock_guard verrou(verrou_);
        travaux_.emplace_back(std::move(lecture), std::move(suite));
        // Tested under the lock, so two callers cannot both start a thread.
        if (!fil_.joinable())
            fil_ = std::thread([this] { Boucle(); });
    }
    reveil_.notify_one();
}

void TLecteurAnticipeSvcW::Boucle()
{
    for (;;) {
        std::pair<std::function<void()>, std::function<void()>> travail;
        {
            std::unique_lock verrou(verrou_);
            reveil_.wait(verrou, [this] { return fin_ || !travaux_.empty(); });
            if (fin_)
                return;
            travail = std::move(travaux_.front());
            travaux_.pop_front();
        }
        travail.first();
        travail.first = nullptr; // what the reading held is freed here
        QMetaObject::invokeMethod(contexte_.get(), std::move(travail.second), Qt::QueuedConnection);
    }
}
