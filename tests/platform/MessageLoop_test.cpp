// The message loop: idle work when the queue is empty, in the main loop and
// in nested loops, without spinning; nested waits; the end of the loop;
// exceptions out of event handlers.
#include "platform/Fiber.h"
#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using platform::MessageLoop;

namespace {

struct MessageLoopTest : ::testing::Test {
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        MessageLoop::resetQuit();
        // Whatever earlier tests left in the queue.
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override
    {
        MessageLoop::setIdleHandler(nullptr);
        MessageLoop::setExceptionHandler(nullptr);
        MessageLoop::resetQuit();
    }
};

void post(std::function<void()> f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

TEST_F(MessageLoopTest, IdleWorkRunsOnlyOnceTheQueueIsEmpty)
{
    std::string trace;
    for (int i = 0; i < 20; ++i)
        post([&] { trace += 'e'; });
    int idles = 0;
    MessageLoop::setIdleHandler([&](bool mainLoop, bool& done) {
        EXPECT_TRUE(mainLoop);
        EXPECT_TRUE(done);
        trace += 'i';
        ++idles;
        if (idles == 1) {
            // Work posted from idle time is done before the next idle pass.
            post([&] { trace += 'a'; });
            post([&] { trace += 'b'; });
        } else {
            MessageLoop::quit();
        }
    });
    MessageLoop::run();
    EXPECT_EQ(trace, std::string(20, 'e') + "iabi");
    EXPECT_EQ(MessageLoop::depth(), 0);
}

TEST_F(MessageLoopTest, WaitingForAnEventDoesNotSpin)
{
    // Once the idle handler has had the passes it asked for, a timer ends
    // the loop a little later; meanwhile the loop has nothing to do, so the
    // idle handler runs a handful of times, not thousands. (The timer is
    // armed by the last pass, not before the first: a busy machine may take
    // longer than the timer over the ten passes.)
    int idles = 0;
    int again = 10;
    bool armed = false;
    MessageLoop::setIdleHandler([&](bool, bool& done) {
        ++idles;
        if (again > 0) {
            --again;
            done = false; // asks for another pass at once
        } else if (!armed) {
            armed = true;
            QTimer::singleShot(30, [] { MessageLoop::quit(); });
        }
    });
    MessageLoop::run();
    EXPECT_GE(idles, 11);  // the ten passes asked for, then the wait
    EXPECT_LE(idles, 16);
}

TEST_F(MessageLoopTest, QuitBeforeRunOnlyDrainsThePendingEvents)
{
    int events = 0;
    int idles = 0;
    post([&] { ++events; });
    post([&] { ++events; });
    MessageLoop::setIdleHandler([&](bool, bool&) { ++idles; });
    MessageLoop::quit();
    MessageLoop::run(); // returns without waiting
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(MessageLoop::quitRequested());
}

TEST_F(MessageLoopTest, NestedLoopRunsIdleWorkAsNestedAndEndsOnItsCondition)
{
    std::string trace;
    bool answered = false;
    bool result = false;
    MessageLoop::setIdleHandler([&](bool mainLoop, bool&) {
        trace += mainLoop ? 'M' : 'n';
        if (mainLoop && trace.find('w') == std::string::npos) {
            post([&] {
                trace += 'w';
                QTimer::singleShot(5, [&] { answered = true; });
                result = MessageLoop::runUntil([&] { return answered; }, qztest::DelaiGardeMs);
                EXPECT_EQ(MessageLoop::depth(), 1);
                trace += 'r';
                MessageLoop::quit();
            });
        }
    });
    MessageLoop::run();
    EXPECT_TRUE(result);
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace.substr(0, 3), "Mwn"); // idle work inside the wait, as nested
    EXPECT_EQ(trace.back(), 'r');
    EXPECT_EQ(trace.find('M', 1), std::string::npos);
}

TEST_F(MessageLoopTest, NestedLoopTimeoutAndQuit)
{
    // Outside run(): a wait that nobody answers ends at its timeout.
    EXPECT_FALSE(MessageLoop::runUntil([] { return false; }, 5));
    // A condition already true returns at once.
    EXPECT_TRUE(MessageLoop::runUntil([] { return true; }, -1));

    // quit() from inside a wait ends the wait and the main loop.
    bool waited = true;
    post([&] {
        QTimer::singleShot(1, [] { MessageLoop::quit(); });
        waited = MessageLoop::runUntil([] { return false; }, -1);
    });
    MessageLoop::run();
    EXPECT_FALSE(waited);
    // and no new wait starts once the end is asked.
    EXPECT_FALSE(MessageLoop::runUntil([] { return false; }, -1));
}

// The transport's waits pump the loop themselves: a stop asked while one
// runs ends it at once, and none starts afterwards.
TEST_F(MessageLoopTest, QuitEndsTheTransportsWaits)
{
    bool stop = false;
    QTimer::singleShot(1, [&] {
        stop = true;
        MessageLoop::quit();
    });
    // The answer comes late: the wait must end on the stop before it.
    bool answered = false;
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] { answered = true; });
    answer.start(20000);
    while (!answered && platform::pumpEventsOnce()) {
    }
    EXPECT_TRUE(stop);
    EXPECT_FALSE(answered) << "the wait went on after the stop";
    QTimer::singleShot(0, [] {}); // (so that the check below cannot block)
    EXPECT_FALSE(platform::pumpEventsOnce());
    MessageLoop::resetQuit();
}

// A synchronous request's answer that is handed over by a call posted from
// another posted call (a read handed over from its notification) is met in
// the pass after the one that consumed the wake-up: that pass must not go
// to sleep with the answer in. The same from code that ends a loop (a
// dialog's done()), from a posted call and from a timer. A time-out far
// away ends a wait that slept; it must not have fired.
TEST_F(MessageLoopTest, ATransportWaitEndsOnAnAnswerHandledInItsLastPass)
{
    const std::function<void(std::function<void()>)> appelants[] = {
        [](std::function<void()> f) { f(); },
        [](std::function<void()> f) { post(std::move(f)); },
        [](std::function<void()> f) { QTimer::singleShot(0, std::move(f)); },
        [](std::function<void()> f) {
            // From inside a loop that is being ended, as a dialog's done().
            QEventLoop boucle;
            post([&] {
                boucle.exit(0);
                f();
            });
            boucle.exec();
        },
    };
    for (std::size_t i = 0; i < std::size(appelants); ++i) {
        SCOPED_TRACE(i);
        bool answered = false, timedOut = false, waited = false, done = false;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, [&] { timedOut = answered = true; });
        appelants[i]([&] {
            limite.start(60000);
            post([&] { post([&] { answered = true; }); });
            waited = MessageLoop::pumpUntil([&] { return answered; });
            done = true;
        });
        ASSERT_TRUE(MessageLoop::runUntil([&] { return done; }, qztest::DelaiGardeMs));
        EXPECT_TRUE(waited);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(timedOut) << "the wait slept with its answer in";
        EXPECT_EQ(MessageLoop::depth(), 0);
    }
}

// A stop asked from a posted call ends a wait at once, though nothing else
// comes to wake the loop up.
TEST_F(MessageLoopTest, QuitFromAnEventEndsATransportWaitAtOnce)
{
    bool timedOut = false;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] { timedOut = true; });
    limite.start(60000);
    post([] { MessageLoop::quit(); });
    EXPECT_FALSE(MessageLoop::pumpUntil([&] { return timedOut; }));
    EXPECT_FALSE(timedOut);
    // A condition already met is met even after the stop.
    EXPECT_TRUE(MessageLoop::pumpUntil([] { return true; }));
}

// A loop that an event of the wait runs (a modal dialog) keeps its idle work
// once the wait's answer is in; the wait ends when the dialog is closed.
TEST_F(MessageLoopTest, ADialogOpenedDuringATransportWaitKeepsItsIdleWork)
{
    bool answered = false, timedOut = false, dialogClosed = false;
    QEventLoop* dialog = nullptr;
    MessageLoop::setIdleHandler([&](bool, bool&) {
        if (dialog && answered)
            dialog->exit(0); // the dialog's idle work closes it
    });
    post([&] {
        QEventLoop boucle;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, [&] {
            timedOut = true;
            boucle.exit(1);
        });
        limite.start(60000);
        dialog = &boucle;
        post([&] { answered = true; });
        boucle.exec();
        dialog = nullptr;
        dialogClosed = true;
    });
    EXPECT_TRUE(MessageLoop::pumpUntil([&] { return answered; }));
    EXPECT_TRUE(dialogClosed);
    EXPECT_FALSE(timedOut) << "no idle work ran in the dialog";
}

// A nested loop whose condition is met while a dialog runs above it (an
// entry ended, a wait of the test's own) ends once the dialog closes; the
// dialog meanwhile keeps its idle work, where the calls are served.
TEST_F(MessageLoopTest, ALoopWhoseConditionIsMetUnderADialogLetsTheDialogsIdleWorkRun)
{
    bool met = false, timedOut = false, idleInDialog = false;
    QEventLoop* dialog = nullptr;
    MessageLoop::setIdleHandler([&](bool, bool&) {
        if (dialog && met) {
            idleInDialog = true;
            dialog->exit(0); // the dialog's idle work closes it
        }
    });
    post([&] {
        QEventLoop boucle;
        // The idle work comes in the dialog's first pass that would wait,
        // before any tick of this timer: a hundred ticks without it, the
        // dialog's idle work is not run, however fast or slow the machine.
        QTimer passes;
        int ticks = 0;
        QObject::connect(&passes, &QTimer::timeout, [&] {
            if (++ticks < 100)
                return;
            timedOut = true;
            boucle.exit(1);
        });
        passes.start(10);
        dialog = &boucle;
        post([&] { met = true; });
        boucle.exec();
        dialog = nullptr;
    });
    EXPECT_TRUE(MessageLoop::runUntil([&] { return met; }, 120000));
    EXPECT_TRUE(idleInDialog);
    EXPECT_FALSE(timedOut) << "no idle work ran in the dialog";
}

// A screen taken off while its handler waits (for a request's answer, in a
// nested loop, in a modal dialog) is freed once the handler is over, not
// inside the wait under it. The screen goes during the wait, as a lock
// would take it off; the answer comes a little later, so that the wait has
// gone idle in between.
TEST_F(MessageLoopTest, AnObjectReleasedWhileItsHandlerWaitsIsFreedOnceTheHandlerIsOver)
{
    const std::pair<const char*, std::function<void(const bool&)>> attentes[] = {
        {"request", [](const bool& answered) { MessageLoop::pumpUntil([&] { return answered; }); }},
        {"nested loop", [](const bool& answered) { MessageLoop::runUntil([&] { return answered; }, qztest::DelaiGardeMs); }},
        {"modal dialog",
         [](const bool& answered) {
             QEventLoop dialog;
             QTimer regard;
             QObject::connect(&regard, &QTimer::timeout, [&] {
                 if (answered)
                     dialog.exit(0);
             });
             regard.start(1);
             dialog.exec();
         }},
    };
    for (const auto& [nom, attendre] : attentes) {
        SCOPED_TRACE(nom);
        QPointer<QObject> ecran = new QObject;
        bool released = false, answered = false, aliveAfterTheWait = false, done = false;
        post([&, attendre = attendre] {
            post([&] {
                MessageLoop::releaseLater(ecran);
                released = true;
                QTimer::singleShot(10, [&] { answered = true; });
            });
            attendre(answered);
            aliveAfterTheWait = !ecran.isNull();
            done = true;
        });
        ASSERT_TRUE(MessageLoop::runUntil([&] { return done; }, qztest::DelaiGardeMs));
        EXPECT_TRUE(released);
        EXPECT_TRUE(aliveAfterTheWait) << "freed inside the wait of its own handler";
        EXPECT_TRUE(MessageLoop::runUntil([&] { return ecran.isNull(); }, qztest::DelaiGardeMs)) << "never freed";
    }
}

// A wait in a fiber suspends it: a loop opened above it afterwards (a
// window, by no command) goes on with it as soon as its answer is in, and
// the window is still open when the wait has ended.
TEST_F(MessageLoopTest, AWaitInAFiberEndsUnderALoopOpenedAboveIt)
{
    bool answered = false, waited = false, done = false, windowOpen = false, openAtTheEnd = false;
    post([&] {
        QEventLoop window;
        windowOpen = true;
        QTimer::singleShot(5, [&] { answered = true; });
        // It closes once the wait is over, or at the guard.
        QTimer regard;
        QElapsedTimer depuis;
        depuis.start();
        QObject::connect(&regard, &QTimer::timeout, [&] {
            if (done || depuis.elapsed() > 15000)
                window.exit(0);
        });
        regard.start(1);
        window.exec();
        windowOpen = false;
    });
    EXPECT_FALSE(platform::Fiber::start([&] {
        waited = MessageLoop::pumpUntil([&] { return answered; });
        openAtTheEnd = windowOpen;
        done = true;
    })) << "the wait did not suspend its fiber";
    EXPECT_TRUE(MessageLoop::waitUnderWay());
    EXPECT_FALSE(MessageLoop::waitBelow()) << "a window opened now would not hold it";
    ASSERT_TRUE(MessageLoop::runUntil([&] { return done && !windowOpen; }, qztest::DelaiGardeMs));
    EXPECT_TRUE(waited);
    EXPECT_TRUE(openAtTheEnd) << "the window held the wait until it closed";
    EXPECT_FALSE(MessageLoop::waitUnderWay());
    EXPECT_EQ(platform::Fiber::count(), 0);
}

// Each suspended wait goes on when its own condition is met, whichever
// began first; a condition met by a fiber that goes on ends the other's
// wait in the same pass.
TEST_F(MessageLoopTest, SuspendedWaitsGoOnEachOnItsOwnCondition)
{
    bool premierPret = false, secondPret = false;
    std::string trace;
    platform::Fiber::start([&] {
        MessageLoop::pumpUntil([&] { return premierPret; });
        trace += '1';
    });
    platform::Fiber::start([&] {
        MessageLoop::pumpUntil([&] { return secondPret; });
        trace += '2';
        premierPret = true;
    });
    QTimer::singleShot(5, [&] { secondPret = true; });
    ASSERT_TRUE(MessageLoop::runUntil([&] { return trace.size() == 2; }, qztest::DelaiGardeMs));
    EXPECT_EQ(trace, "21");
}

// The loop's end: quit() ends a suspended wait unmet, and run() returns
// only once its fiber has gone on. (A loop ended otherwise, the last window
// closed, lets the wait go on to its answer first: QCoreApplication::exit
// would end every loop of the later tests too, so it is not tried here.)
TEST_F(MessageLoopTest, QuitEndsTheSuspendedWaitsBeforeRunReturns)
{
    bool answered = false, waited = true, after = false;
    platform::Fiber::start([&] {
        waited = MessageLoop::pumpUntil([&] { return answered; });
        after = true;
    });
    post([] { MessageLoop::quit(); });
    MessageLoop::run();
    EXPECT_TRUE(after) << "run() returned with a wait suspended";
    EXPECT_FALSE(waited);
    EXPECT_EQ(platform::Fiber::count(), 0);
    MessageLoop::resetQuit();
}

// A suspended wait is a wait under way: what waits for no wait (afterWaits)
// and what frees an object once nothing is under way (releaseLater) wait
// for it to go on.
TEST_F(MessageLoopTest, ASuspendedWaitHoldsWhatWaitsForTheWaitsToEnd)
{
    bool answered = false, after = false, resumed = false;
    QPointer<QObject> ecran = new QObject;
    platform::Fiber::start([&] {
        MessageLoop::pumpUntil([&] { return answered; });
        resumed = true;
    });
    MessageLoop::afterWaits([&] { after = true; });
    MessageLoop::releaseLater(ecran);
    bool passes = false;
    QTimer::singleShot(20, [&] { passes = true; });
    ASSERT_TRUE(MessageLoop::runUntil([&] { return passes; }, qztest::DelaiGardeMs));
    EXPECT_FALSE(after);
    EXPECT_FALSE(ecran.isNull()) << "freed under a suspended wait";
    answered = true;
    MessageLoop::wakeUp();
    ASSERT_TRUE(MessageLoop::runUntil([&] { return after && ecran.isNull(); }, qztest::DelaiGardeMs));
    EXPECT_TRUE(resumed);
}

// A fiber that runs a loop of its own (a window it opens) waits inside it
// as on the thread's stack: nested, never suspended with a loop half run.
TEST_F(MessageLoopTest, AWaitUnderALoopOfItsFiberNestsInstead)
{
    bool answered = false, waited = false;
    EXPECT_TRUE(platform::Fiber::start([&] {
        bool fini = false;
        post([&] {
            QTimer::singleShot(5, [&] { answered = true; });
            waited = MessageLoop::pumpUntil([&] { return answered; });
            fini = true;
        });
        EXPECT_TRUE(MessageLoop::runUntil([&] { return fini; }, qztest::DelaiGardeMs));
    })) << "the fiber was suspended in its own loop";
    EXPECT_TRUE(waited);
}

// The gate of the modal windows is asked for a window that a command's own
// code asks for, and for no other: not with no command under way, not from
// a loop the command opened (its window's), not from an event handled while
// the command's code waits in pumpUntil (a window the program opens of
// itself there, the data server's message, is never dropped); a command
// given during that wait is asked for again.
TEST_F(MessageLoopTest, TheModalGateIsAskedOnlyForACommandsOwnWindows)
{
    enum class Ou { SansCommande, CodeDeLaCommande, BoucleDeLaCommande, EvenementDeSonAttente, CommandeDansSonAttente };
    const struct {
        const char* nom;
        Ou ou;
        bool gateDemandee;
    } cas[] = {
        {"no command", Ou::SansCommande, false},
        {"the command's own code", Ou::CodeDeLaCommande, true},
        {"a loop the command opened", Ou::BoucleDeLaCommande, false},
        {"an event handled while the command waits", Ou::EvenementDeSonAttente, false},
        {"a command given while the command waits", Ou::CommandeDansSonAttente, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        int demandes = 0;
        MessageLoop::setModalGate([&](const std::function<void()>&) {
            ++demandes;
            return false;
        });
        bool permise = false, vue = false;
        const auto fenetre = [&] {
            permise = MessageLoop::modalLoopAllowed();
            vue = true;
        };
        const auto commande = [] { return std::make_unique<MessageLoop::Command>([] {}); };
        switch (c.ou) {
        case Ou::SansCommande: fenetre(); break;
        case Ou::CodeDeLaCommande: {
            const auto donnee = commande();
            fenetre();
            break;
        }
        case Ou::BoucleDeLaCommande: {
            const auto donnee = commande();
            post(fenetre);
            EXPECT_TRUE(MessageLoop::runUntil([&] { return vue; }, qztest::DelaiGardeMs));
            break;
        }
        case Ou::EvenementDeSonAttente:
        case Ou::CommandeDansSonAttente: {
            const auto donnee = commande();
            post([&] {
                const auto autre = c.ou == Ou::CommandeDansSonAttente ? commande() : nullptr;
                fenetre();
            });
            QTimer garde;
            bool echu = false;
            QObject::connect(&garde, &QTimer::timeout, [&] { echu = true; });
            garde.start(qztest::DelaiGardeMs);
            EXPECT_TRUE(MessageLoop::pumpUntil([&] { return vue || echu; }));
            break;
        }
        }
        EXPECT_TRUE(vue);
        EXPECT_EQ(permise, !c.gateDemandee);
        EXPECT_EQ(demandes, c.gateDemandee ? 1 : 0);
    }
    MessageLoop::setModalGate({});
}

// Once the program's end is asked, no window runs a loop of its own (it
// would hold the end until closed): each is refused, a command's or not,
// without asking the gate.
TEST_F(MessageLoopTest, OnceQuitIsAskedNoWindowRunsItsLoop)
{
    int demandes = 0;
    MessageLoop::setModalGate([&](const std::function<void()>&) {
        ++demandes;
        return true;
    });
    EXPECT_TRUE(MessageLoop::modalLoopAllowed());
    MessageLoop::quit();
    EXPECT_FALSE(MessageLoop::modalLoopAllowed());
    {
        const MessageLoop::Command commande([] {});
        EXPECT_FALSE(MessageLoop::modalLoopAllowed());
    }
    EXPECT_EQ(demandes, 0);
    MessageLoop::resetQuit();
    EXPECT_TRUE(MessageLoop::modalLoopAllowed());
    MessageLoop::setModalGate({});
}

// Objects freed before their turn (a child with its parent, one by its
// owner) are not freed a second time; released twice, freed once.
TEST_F(MessageLoopTest, ReleasedObjectsAreFreedOnce)
{
    QPointer<QObject> parent = new QObject;
    QPointer<QObject> enfant = new QObject(parent);
    QPointer<QObject> autre = new QObject;
    MessageLoop::releaseLater(parent);
    MessageLoop::releaseLater(enfant);
    MessageLoop::releaseLater(autre);
    MessageLoop::releaseLater(autre);
    delete autre.data();
    EXPECT_TRUE(MessageLoop::runUntil([&] { return parent.isNull() && enfant.isNull(); }, qztest::DelaiGardeMs));
}

TEST_F(MessageLoopTest, ExceptionsGoToTheHandlerAndTheLoopGoesOn)
{
    std::vector<std::string> caught;
    MessageLoop::setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            caught.push_back(x.what());
        }
    });
    int after = 0;
    post([] { throw std::runtime_error("dans un \xE9v\xE9nement"); });
    post([&] { ++after; });
    int idles = 0;
    MessageLoop::setIdleHandler([&](bool, bool&) {
        if (++idles == 1)
            throw std::runtime_error("au repos");
        MessageLoop::quit();
    });
    QTimer::singleShot(1, [] {}); // wakes the loop for the second idle pass
    MessageLoop::run();
    EXPECT_EQ(after, 1);
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0], "dans un \xE9v\xE9nement");
    EXPECT_EQ(caught[1], "au repos");
}

} // namespace
