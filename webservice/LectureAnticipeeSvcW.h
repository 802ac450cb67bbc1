// The reading of large requests ahead of their turn, off the model's thread.
//
// Parsing a large body (megabytes of text, a million array items) takes the
// thread for a long while; meanwhile no other caller would be answered. One
// thread of its own reads them, one after the other: the envelope parsed and
// the arguments decoded, nothing of the model touched. Each result goes back
// to the thread that owns the reader, through its event loop, where the call
// itself runs in its turn.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

class TLecteurAnticipeSvcW {
public:
    TLecteurAnticipeSvcW();
    // Waits for the reading under way; the results not yet handed back are
    // dropped.
    ~TLecteurAnticipeSvcW();
    TLecteurAnticipeSvcW(const TLecteurAnticipeSvcW&) = delete;
    TLecteurAnticipeSvcW& operator=(const TLecteurAnticipeSvcW&) = delete;

    // `lecture` runs on the reader's thread (in the order given); `suite`
    // then runs on the owner's thread, from its event loop, unless the
    // reader is gone by then.
    void Lancer(std::function<void()> lecture, std::function<void()> suite);

private:
    void Boucle();

    std::unique_ptr<QObject> contexte_; // the owner's thread: where `suite` runs
    std::mutex verrou_;
    std::condition_variable reveil_;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> travaux_;
    bool fin_ = false;
    std::thread fil_; // started at the first reading
};
