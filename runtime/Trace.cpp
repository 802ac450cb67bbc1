/*
 * Builds trace lines and writes them to a file, or to memory when no file is named or it cannot be
 * opened. The other tracing calls end in Tracer, which decorates, stores and announces each line.
 * Objects are traced by raising the tracer's level around their attributes and content, so nesting
 * appears as indentation. A shared default tracer serves callers that pass none.
 */
#include "runtime/Trace.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Built on first use, so it does not depend on the initialization order of other globals.
std::unique_ptr<TCustomTraceur>& traceurParDefaut()
{
    static std::unique_ptr<TCustomTraceur> t;
    return t;
}

} // namespace

TCustomTraceur::TCustomTraceur(const std::string& nomFichier)
{
    if (!nomFichier.empty()) {
        try {
            flux_ = std::make_unique<FileStream>(nomFichier, fmCreate);
        } catch (const EStreamError&) {
            flux_.reset();
        }
    }
    if (!flux_)
        flux_ = std::make_unique<MemoryStream>();
}

TCustomTraceur::~TCustomTraceur() = default;

std::string TCustomTraceur::Tracer(const std::string& texte)
{
    // Ignored calls consume no line number and do not reach SurTrace.
    if (!Actif || texte.empty())
        return {};
    // Counted even when numbers are not displayed, so switching AvecNumeros on later continues the
    // true count.
    ++nombreLignes_;
    std::string ligne;
    if (AvecNumeros)
        ligne += Format("[ %5d ] ", {nombreLignes_});
    if (AvecHorodatage)
        ligne += FormatDateTime("dd/mm/yy hh:nn:ss", Now()) + " | ";
    if (niveau_ > 0) {
        const std::string indentation(static_cast<size_t>(niveau_) * static_cast<size_t>(LargeurIndentation > 0 ? LargeurIndentation : 0), ' ');
        ligne += indentation;
        // Line breaks inside the text are indented too, keeping continuation lines at the same
        // level.
        ligne += StringReplaceAll(texte, "\r\n", "\r\n" + indentation);
    } else {
        ligne += texte;
    }
    ligne += "\r\n";
    flux_->Write(ligne.data(), static_cast<int64_t>(ligne.size()));
    if (TailleMaximaleMemoire > 0) {
        if (auto* m = dynamic_cast<MemoryStream*>(flux_.get()); m && m->Size() > TailleMaximaleMemoire) {
            // Keep the latest half, from the start of a line.
            const auto& octets = m->Bytes();
            // With a limit of 1000 and 1040 bytes stored, the cut starts at 540 and moves forward
            // to just after a line feed. The line just written ends with one, so the search stops
            // at the end at the latest.
            size_t coupure = octets.size() - static_cast<size_t>(TailleMaximaleMemoire / 2);
            while (coupure < octets.size() && octets[coupure - 1] != '\n')
                ++coupure;
            m->DiscardFront(static_cast<int64_t>(coupure));
            m->Seek(0, SeekOrigin::End);
        }
    }
    if (SurTrace)
        SurTrace(*this, ligne);
    return ligne;
}

std::string TCustomTraceur::TracerFormat(std::string_view format, std::initializer_list<FormatArg> args)
{
    // Formatting happens before Actif is tested, so a bad format raises even when tracing is off.
    return Tracer(Format(format, args));
}

std::string TCustomTraceur::TracerValeur(const std::string& nom, const std::string& valeur)
{
    return Tracer(nom + " = " + valeur);
}

std::string TCustomTraceur::OuvrirBalise(const std::string&, const std::string& valeur)
{
    return Tracer(valeur);
}

std::string TCustomTraceur::FermerBalise(const std::string&)
{
    return {};
}

TCustomTraceur& TraceurParDefaut()
{
    // The returned reference is valid until LibererTraceurParDefaut; a later call builds a new,
    // empty tracer.
    auto& t = traceurParDefaut();
    if (!t) {
        t = std::make_unique<TCustomTraceur>();
        t->TailleMaximaleMemoire = TailleMaximaleTraceurParDefaut;
    }
    return *t;
}

void LibererTraceurParDefaut()
{
    traceurParDefaut().reset();
}

std::string TracerObjetStandard(ITracable& objet, const std::string& nomClasse, bool option,
                                TCustomTraceur* traceur)
{
    if (!objet.GetTraceActive())
        return {};
    TCustomTraceur& r = traceur ? *traceur : TraceurParDefaut();
    std::string texte = r.OuvrirBalise("classe", nomClasse);
    const int32_t niveau = r.Niveau();
    // Raised after the opening line and restored before the closing one, so both stay at the outer
    // level.
    r.SetNiveau(niveau + 1);
    try {
        texte += objet.TracerAttributs(r);
        texte += objet.TracerContenu(option, r);
    } catch (...) {
        // The tracer outlives this call, so a failure must not leave later lines indented.
        r.SetNiveau(niveau);
        throw;
    }
    r.SetNiveau(niveau);
    texte += r.FermerBalise("classe");
    return texte;
}

QZ_DEFINIR_CLASSE(TCustomTracable, TObjetInterfacable)

std::string TCustomTracable::Tracer(bool option, TCustomTraceur* traceur)
{
    return TracerObjetStandard(*this, ClassName(), option, traceur);
}

std::string TCustomTracable::TracerObjet(TObject* objet, bool option, TCustomTraceur* traceur)
{
    ITracable* t = Supports<ITracable>(objet);
    return t ? t->Tracer(option, traceur) : std::string();
}
