/*
 * Writes levelled diagnostic lines to a text file and keeps a bounded history of received messages
 * in memory. The file is opened and closed for each line, so no handle lasts between calls. The
 * network trace is built once, on first use, with its level taken from the settings, and can have
 * that level read again later. The history notifies a callback after each addition, while the
 * routine that shows it is installed from outside.
 */
#include "messaging/TraceSimple.h"

#include "messaging/CommunicationIp.h"
#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

TTraceSimple::TTraceSimple(const std::string& nom, const std::string& nomFichier, bool rapporterBascule,
                           std::int32_t parametre, bool horodatage)
    : nom_(nom), fichier_(nomFichier), parametre_(parametre), horodatage_(horodatage),
      rapporterBascule_(rapporterBascule)
{
}

TTraceSimple::~TTraceSimple() { Desactiver(); }

void TTraceSimple::Activer(std::int32_t niveau)
{
    if (niveau == niveau_)
        return;
    // Set before the line is written, because Tracer tests the active level. For the same reason a
    // switch to 0 writes nothing.
    niveau_ = niveau;
    // The literal is split because the hexadecimal escape would otherwise swallow the following
    // letter e as one more digit.
    if (rapporterBascule_)
        Tracer(Format("Trace activ\xE9" "e (%d).", {niveau}), 0);
}

void TTraceSimple::Desactiver()
{
    if (niveau_ != 0)
        niveau_ = 0;
}

void TTraceSimple::Indenter() { indentation_ += 2; }
void TTraceSimple::Desindenter() { indentation_ = std::max(0, indentation_ - 2); }

void TTraceSimple::Tracer(const std::string& message, std::int32_t niveau)
{
    // A line of level 0 passes whenever the trace is on; an empty file name drops all lines.
    if (niveau_ <= 0 || niveau_ < niveau || fichier_.empty())
        return;
    std::string ligne;
    if (horodatage_)
        ligne = FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) + " : ";
    ligne += std::string(static_cast<std::size_t>(indentation_), ' ') + message + "\r\n";
    std::error_code ec;
    const fs::path p(fichier_);
    // A bare file name has no folder to create. A failure here is ignored, as the open below then
    // fails and the line is dropped.
    if (p.has_parent_path())
        fs::create_directories(p.parent_path(), ec);
    // O_APPEND places each write at the current end of the file, even when another process adds to
    // it. The mode counts only when the file is created.
    const int fd = ::open(fichier_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const char* q = ligne.data();
    std::size_t reste = ligne.size();
    // A short write resumes at the first byte not taken; an error or a zero result ends the loop
    // and loses the rest of the line.
    while (reste > 0) {
        const ssize_t n = ::write(fd, q, reste);
        if (n <= 0)
            break;
        q += n;
        reste -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void TTraceSimple::TracerFormat(std::string_view motif, std::initializer_list<FormatArg> args, std::int32_t niveau)
{
    if (!Trace(niveau))
        return;
    Tracer(Format(motif, args), niveau);
}

namespace {

std::string fichierTraceReseau()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        exe = fs::current_path(ec) / "programme";
    // For example serveur.exe becomes serveur.Reseau.traces; a name without an extension simply
    // gets the suffix.
    exe.replace_extension(".Reseau.traces");
    return exe.string();
}

std::int32_t niveauTraceReseau()
{
    const char* cle = "Software\\Ostral Logiciels\\Traces";
    std::int32_t v = 0;
    // A value found in machine scope wins even when it is 0, so the user scope counts only when
    // this read fails.
    if (platform::SettingsStore::readInteger(platform::SettingsScope::Machine, cle, "Reseau", v) ==
        platform::SettingsStatus::Ok)
        return v;
    if (platform::SettingsStore::readInteger(platform::SettingsScope::User, cle, "Reseau", v) ==
        platform::SettingsStatus::Ok)
        return v;
    return 0;
}

} // namespace

TTraceSimple& TraceReseau()
{
    // Never deleted, so the trace can still be used while other static objects are destroyed at
    // exit.
    static TTraceSimple* trace = [] {
        auto* t = new TTraceSimple("Reseau", fichierTraceReseau(), true, 9, true);
        t->Activer(niveauTraceReseau());
        return t;
    }();
    return *trace;
}

void RechargerNiveauTraceReseau()
{
    TTraceSimple& t = TraceReseau();
    const std::int32_t n = niveauTraceReseau();
    if (n == 0)
        t.Desactiver();
    else
        t.Activer(n);
}

void TTraceProtocole::EnregistrerMessageRecu(const TCommunicationIp& composant, const TypeAdresseSocket& emetteur,
                                             std::int32_t idDestinataire, std::uint32_t code)
{
    // Makes room for one entry: 2,000 held become 1,999 before the addition.
    while (entrees_.size() > CAPACITE - 1)
        entrees_.pop_front();
    const TypeEntreeMessage* m = composant.TrouverMessage(code);
    if (!m)
        return;
    TypeEntreeTraceProtocole e;
    e.Heure = Now();
    e.Code = code;
    e.Nom = m->Nom;
    e.Emetteur = emetteur;
    e.IdDestinataire = idDestinataire;
    e.Sens = 0;
    entrees_.push_back(std::move(e));
    // Called after the insertion, so the callback finds the new entry in Entrees().
    if (SurAjout)
        SurAjout();
}

std::vector<std::string> TTraceProtocole::Cellules(const TypeEntreeTraceProtocole& e)
{
    // The highest byte of the number is the first part of the dotted address.
    const std::uint32_t a = e.Emetteur.Adresse;
    return {FormatDateTime("hh:nn:ss", e.Heure),
            Format("%s (%d)", {e.Nom, static_cast<long long>(e.Code)}),
            e.Sens == 1 ? "-->" : "<--",
            "???",
            Format("%d.%d.%d.%d", {int(a >> 24), int((a >> 16) & 255), int((a >> 8) & 255), int(a & 255)}),
            Format("%d", {e.IdDestinataire})};
}

TTraceProtocole& TraceProtocole()
{
    static TTraceProtocole t;
    return t;
}

namespace {

std::function<void()>& fenetreTraceProtocole()
{
    static std::function<void()> afficher;
    return afficher;
}

} // namespace

void AfficherTraceProtocole()
{
    // Calls a copy, so the routine may replace or remove itself while it runs.
    if (const std::function<void()> afficher = fenetreTraceProtocole())
        afficher();
}

void DefinirFenetreTraceProtocole(std::function<void()> afficher) { fenetreTraceProtocole() = std::move(afficher); }
