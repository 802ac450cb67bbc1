/*
 * Drives a child process over text pipes: commands go to its standard input, and its output is cut
 * into lines and sorted as it arrives. Order and refusal notices go to a counter and a list, while
 * other lines queue up as answers, taken one by one through ligneSuivante. The waits on a table
 * are built on attendreTable, which asks for the whole table with lister and tests a condition on
 * it. demarrer must have succeeded first, since lister and droits give nothing unless the process
 * runs.
 */
#include "tests/support/SondeDonnees.h"

#include "tests/support/TestSupport.h"

#include <QStringList>

#include <chrono>
#include <cstdlib>

namespace qztest {

namespace {

// Lets several waits in a row share one deadline. The result stops at 0, so a late call still
// checks its condition once in attendreQue before giving up.
int restant(std::chrono::steady_clock::time_point fin)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

// Offset 4 skips "enr ". For "enr 12\tMme\t0A" the tabs are at 6 and 10, which gives 12, "Mme" and
// "0A"; with fewer than two tabs there is no record.
std::optional<EnregistrementSonde> lireEnregistrement(const std::string& ligne)
{
    // "enr <identifier>\t<name>\t<hex>"
    const auto t1 = ligne.find('\t', 4);
    const auto t2 = t1 == std::string::npos ? std::string::npos : ligne.find('\t', t1 + 1);
    if (t2 == std::string::npos)
        return std::nullopt;
    EnregistrementSonde e;
    e.identifiant = static_cast<int32_t>(std::strtol(ligne.substr(4, t1 - 4).c_str(), nullptr, 10));
    e.nom = ligne.substr(t1 + 1, t2 - t1 - 1);
    e.reseau = ligne.substr(t2 + 1);
    return e;
}

} // namespace

SondeDonnees::~SondeDonnees()
{
    // After arreter the process is already gone and there is nothing left to do.
    if (processus_.state() == QProcess::NotRunning)
        return;
    processus_.write("quit\n");
    processus_.closeWriteChannel();
    if (!processus_.waitForFinished(10000)) {
        processus_.kill();
        processus_.waitForFinished(5000);
    }
}

int SondeDonnees::arreter(int delaiMs)
{
    if (processus_.state() != QProcess::NotRunning) {
        processus_.write("quit\n");
        processus_.closeWriteChannel();
        // Waits through the event loop rather than in waitForFinished, so that a data server
        // living in this loop can go on serving the probe while it ends.
        if (!attendreQue([this] { return processus_.state() == QProcess::NotRunning; }, delaiMs)) {
            processus_.kill();
            processus_.waitForFinished(5000);
            return -1;
        }
    }
    // Takes in the last output, so that the order count and refusals are complete once this
    // returns.
    lire();
    return processus_.exitStatus() == QProcess::NormalExit ? processus_.exitCode() : -1;
}

void SondeDonnees::lire()
{
    const QByteArray octets = processus_.readAllStandardOutput();
    journal_.append(octets.constData(), static_cast<std::size_t>(octets.size()));
    sortie_.append(octets.constData(), static_cast<std::size_t>(octets.size()));
    // Only whole lines are taken; a partial one stays in sortie_ for the next call. "ordre\nrefus
    // x\nenr" counts one order, stores the refusal "x" and keeps "enr" until its newline comes.
    for (auto fin = sortie_.find('\n'); fin != std::string::npos; fin = sortie_.find('\n')) {
        std::string ligne = sortie_.substr(0, fin);
        sortie_.erase(0, fin + 1);
        if (ligne == "ordre")
            ++ordres_;
        else if (ligne.rfind("refus ", 0) == 0)
            refus_.push_back(ligne.substr(6));
        else
            lignes_.push_back(std::move(ligne));
    }
}

std::string SondeDonnees::journal() const
{
    std::string j = "probe output:\n" + journal_ + "probe errors:\n" + erreurs_;
    if (processus_.error() == QProcess::FailedToStart)
        j += "the probe did not start: " + processus_.errorString().toStdString() + "\n";
    return j;
}

bool SondeDonnees::demarrer(uint16_t port, const std::string& utilisateur, const std::string& motDePasse,
                            int delaiMs)
{
    // Connected before the start, so notices are counted during any wait that runs the loop, not
    // just while an answer is being read.
    QObject::connect(&processus_, &QProcess::readyReadStandardOutput, [this] { lire(); });
    QObject::connect(&processus_, &QProcess::readyReadStandardError, [this] {
        const QByteArray octets = processus_.readAllStandardError();
        erreurs_.append(octets.constData(), static_cast<std::size_t>(octets.size()));
    });
    const std::string programme = (binaryDir() / "tests" / "qz-data-probe").string();
    processus_.start(QString::fromStdString(programme),
                     {"127.0.0.1", QString::number(port), QString::fromStdString(utilisateur),
                      QString::fromStdString(motDePasse)});
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    for (;;) {
        const auto ligne = ligneSuivante(restant(fin));
        // No line means that the deadline passed or the process ended. Lines other than "echec..."
        // and "pret" are skipped.
        if (!ligne || ligne->rfind("echec", 0) == 0)
            return false;
        if (*ligne == "pret")
            return true;
    }
}

std::optional<std::string> SondeDonnees::ligneSuivante(int delaiMs)
{
    // The end of the process also stops the wait, so a probe that dies is noticed at once instead
    // of at the deadline.
    attendreQue([this] { return luJusque_ < lignes_.size() || processus_.state() == QProcess::NotRunning; },
                delaiMs);
    lire(); // what a finished process left
    if (luJusque_ >= lignes_.size())
        return std::nullopt;
    // Consumed lines stay in the vector; only the index moves.
    return lignes_[luJusque_++];
}

std::optional<std::vector<EnregistrementSonde>> SondeDonnees::lister(const std::string& table, int delaiMs)
{
    if (processus_.state() != QProcess::Running)
        return std::nullopt;
    processus_.write(QByteArray::fromStdString("list " + table + "\n"));
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    std::vector<EnregistrementSonde> enregistrements;
    for (;;) {
        const auto ligne = ligneSuivante(restant(fin));
        if (!ligne || ligne->rfind("erreur ", 0) == 0)
            return std::nullopt;
        // The space after the name keeps the end of a table whose name merely starts the same from
        // matching. An empty table gives an empty list, not nullopt.
        if (ligne->rfind("fin " + table + " ", 0) == 0)
            return enregistrements;
        if (ligne->rfind("enr ", 0) == 0) {
            const auto e = lireEnregistrement(*ligne);
            // One malformed record fails the whole listing rather than returning a table with a
            // gap.
            if (!e)
                return std::nullopt;
            enregistrements.push_back(*e);
        }
    }
}

std::optional<std::string> SondeDonnees::droits(int delaiMs)
{
    if (processus_.state() != QProcess::Running)
        return std::nullopt;
    processus_.write("rights\n");
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    for (;;) {
        const auto ligne = ligneSuivante(restant(fin));
        if (!ligne)
            return std::nullopt;
        if (ligne->rfind("droits ", 0) == 0)
            return ligne->substr(7);
    }
}

bool SondeDonnees::attendreTable(const std::string& table,
                                 const std::function<bool(const std::vector<EnregistrementSonde>&)>& condition,
                                 int delaiMs)
{
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    for (;;) {
        // The table is asked for again only once the probe has received
        // another order since the last question.
        const std::size_t recus = ordres_ + refus_.size();
        // The count is taken before the question: if it was 3 and an order arrives during the
        // listing, 4 > 3 ends the wait below at once and the table is asked for again.
        const auto enregistrements = lister(table, restant(fin));
        if (!enregistrements)
            return false;
        if (condition(*enregistrements))
            return true;
        // Refused orders wake it too. If the probe has stopped, the next lister gives nothing and
        // the wait fails.
        if (!attendreQue([&] { return ordres_ + refus_.size() > recus || processus_.state() != QProcess::Running; },
                         restant(fin)))
            return false;
    }
}

std::optional<EnregistrementSonde> SondeDonnees::attendreEnregistrement(const std::string& table,
                                                                        const std::string& nom, int delaiMs)
{
    std::optional<EnregistrementSonde> trouve;
    // The result can be ignored, because trouve is filled only when the condition held. With
    // several records of that name, the last one listed is kept.
    attendreTable(
        table,
        [&](const std::vector<EnregistrementSonde>& es) {
            for (const auto& e : es)
                if (e.nom == nom)
                    trouve = e;
            return trouve.has_value();
        },
        delaiMs);
    return trouve;
}

bool SondeDonnees::attendreAbsence(const std::string& table, const std::string& nom, int delaiMs)
{
    // An empty table satisfies this at once, but a probe that does not answer gives false, so
    // silence is never taken for absence.
    return attendreTable(
        table,
        [&](const std::vector<EnregistrementSonde>& es) {
            for (const auto& e : es)
                if (e.nom == nom)
                    return false;
            return true;
        },
        delaiMs);
}

std::optional<EnregistrementSonde> SondeDonnees::attendreIdentifiant(const std::string& table, int32_t identifiant,
                                                                     int delaiMs)
{
    std::optional<EnregistrementSonde> trouve;
    attendreTable(
        table,
        [&](const std::vector<EnregistrementSonde>& es) {
            for (const auto& e : es)
                if (e.identifiant == identifiant)
                    trouve = e;
            return trouve.has_value();
        },
        delaiMs);
    return trouve;
}

bool SondeDonnees::attendreAbsenceIdentifiant(const std::string& table, int32_t identifiant, int delaiMs)
{
    // Every listed record is checked, so one remaining match keeps the wait going until another
    // order arrives.
    return attendreTable(
        table,
        [&](const std::vector<EnregistrementSonde>& es) {
            for (const auto& e : es)
                if (e.identifiant == identifiant)
                    return false;
            return true;
        },
        delaiMs);
}

} // namespace qztest
