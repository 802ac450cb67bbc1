/*
 * Routes every user-interface request to the installed service, or to a headless one that logs and
 * answers at once. The free functions are the usual way in: they turn line-break markers into real
 * breaks and clamp progress values before calling the service. Within the service interface, the
 * variants of running work under a waiting window all come down to ExecuterAvecPatience by
 * default, so a service that overrides that one method changes them all.
 */
#include "runtime/InterfaceUtilisateur.h"

#include "runtime/Journal.h"
#include "runtime/SautsDeLigne.h"

namespace {

TInterfaceSansFenetre& sansFenetre()
{
    static TInterfaceSansFenetre s;
    return s;
}

IInterfaceUtilisateur*& installee()
{
    // Null stands for the headless service, so InterfaceUtilisateur has an answer even before
    // anything is installed.
    static IInterfaceUtilisateur* s = nullptr;
    return s;
}

NiveauJournal niveauDuGenre(TypeGenreMessage genre)
{
    switch (genre) {
    case GMStandard:
    // Standard messages are logged as warnings, just like alerts; confirmations, advice and
    // information fall to the default.
    case GMAlerte: return NiveauJournal::Avertissement;
    case GMAide: return NiveauJournal::Detail;
    default: return NiveauJournal::Information;
    }
}

// One log line: the title, then the text with its line breaks as blanks.
std::string ligne(const std::string& titre, const std::string& texte)
{
    std::string t = texte;
    // The marker can still be present when a caller goes straight to the service, without the free
    // functions and their AvecSautsDeLigne. It is replaced as a whole by one blank, whereas a CR
    // LF pair becomes two.
    const std::string marque = "\\crlf\\";
    for (std::size_t p = t.find(marque); p != std::string::npos; p = t.find(marque, p + 1))
        t.replace(p, marque.size(), " ");
    for (char& c : t)
        if (c == '\r' || c == '\n')
            c = ' ';
    return titre.empty() ? t : titre + " : " + t;
}

} // namespace

// The other buttons do not matter: OK with Cancel (0x0C) gives 1, Yes with No (0x03) gives 6.
int ReponseNonInteractive(TypeBoutonsMessage Boutons) { return (Boutons & MDBOk) ? mrOk : mrYes; }

// ---------------------------------------------------------------------------
// TInterfaceSansFenetre

int TInterfaceSansFenetre::AfficherMessage(bool, const std::string& Texte, const std::string& Titre,
                                           TypeGenreMessage Genre, TypeBoutonsMessage Boutons, TFenetre, bool)
{
    Journaliser(niveauDuGenre(Genre), ligne(Titre, Texte));
    return ReponseNonInteractive(Boutons);
}

void TInterfaceSansFenetre::AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int,
                                                     TypeGenreMessage Genre, TypeBoutonsMessage, bool)
{
    // The delay has no meaning without a window: the call returns as soon as the message is
    // logged.
    Journaliser(niveauDuGenre(Genre), ligne(Titre, Texte));
}

int TInterfaceSansFenetre::PoserQuestion(const std::string& Texte, const std::string& Titre, TypeBoutonsMessage,
                                         int ReponseSansUtilisateur)
{
    // A question carries no genre, so its level is fixed here. The caller's own answer comes back,
    // not that of ReponseNonInteractive.
    Journaliser(NiveauJournal::Avertissement, ligne(Titre, Texte));
    return ReponseSansUtilisateur;
}

void TInterfaceSansFenetre::ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode)
{
    if (!Texte.empty())
        Journaliser(NiveauJournal::Detail, Texte);
    // The work runs synchronously in the caller's thread, and its exceptions pass straight
    // through. An empty std::function would throw when called, hence the test.
    if (Methode)
        Methode();
}

int IInterfaceUtilisateur::AfficherMessageDuProgramme(const std::string& Texte, const std::string& Titre,
                                                      TypeGenreMessage Genre, TypeBoutonsMessage Boutons)
{
    // Goes through the virtual AfficherMessage as an interactive, immediate message with no
    // embedded control, so a service that overrides only that method handles these messages too.
    return AfficherMessage(true, Texte, Titre, Genre, Boutons, nullptr, true);
}

// ---- The other run-with-waiting entry points: through ExecuterAvecPatience ----

void IInterfaceUtilisateur::ExecuterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure)
{
    ExecuterAvecPatience(Texte, Procedure);
}

void IInterfaceUtilisateur::ExecuterAvecPatience2(const std::string& Texte, const TMethodePatience& Procedure)
{
    ExecuterAvecPatience(Texte, Procedure);
}

void IInterfaceUtilisateur::ExecuterProcedureParametreAvecPatience(const std::string& Texte,
                                                                   const TMethodeParametrePatience& Procedure,
                                                                   int Parametre)
{
    // The lambda captures by reference, which holds because ExecuterAvecPatience finishes the work
    // before it returns; a service that postponed the work would be left with dangling references.
    // The lambda itself is never empty, so the test for an empty Procedure has to be made inside
    // it.
    ExecuterAvecPatience(Texte, [&] {
        if (Procedure)
            Procedure(Parametre);
    });
}

void IInterfaceUtilisateur::ExecuterMethodeAvecPatience(const std::string& Texte, const TMethodePatience& Methode)
{
    ExecuterAvecPatience(Texte, Methode);
}

void IInterfaceUtilisateur::ExecuterMethodeParametreAvecPatience(const std::string& Texte, int Parametre,
                                                                 const TMethodeParametrePatience& Methode)
{
    ExecuterAvecPatience(Texte, [&] {
        if (Methode)
            Methode(Parametre);
    });
}

void IInterfaceUtilisateur::RepeterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure,
                                                         std::uint32_t Nombre)
{
    ExecuterAvecPatience(Texte, [&] {
        // The repetitions share one call, and so one waiting window. Counting down with the test
        // first makes Nombre = 0 run nothing, without wrapping the unsigned counter. An exception
        // ends the remaining repetitions.
        for (std::uint32_t n = Nombre; n >= 1 && Procedure; --n)
            Procedure();
    });
}

void IInterfaceUtilisateur::RepeterMethodeAvecPatience(const std::string& Texte, std::uint32_t Nombre,
                                                       const TMethodePatience& Methode)
{
    // Differs from RepeterProcedureAvecPatience in argument order alone; an override of that one
    // serves both.
    RepeterProcedureAvecPatience(Texte, Methode, Nombre);
}

void IInterfaceUtilisateur::ExecuterAvecProgression(const std::string& Texte, const TMethodePatience& Procedure, bool,
                                                    bool)
{
    // The gauge and interrupt choices are dropped here; a service that offers them must override
    // this method.
    ExecuterAvecPatience(Texte, Procedure);
}

void TInterfaceSansFenetre::DebuterProgression(const std::string& Texte)
{
    if (!Texte.empty())
        Journaliser(NiveauJournal::Detail, Texte);
}

void TInterfaceSansFenetre::AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool)
{
    // Gives for example "Lecture 3/10", or "3/10" when the text is empty.
    Journaliser(NiveauJournal::Detail,
                (Texte.empty() ? std::string() : Texte + " ") + std::to_string(Valeur) + "/" + std::to_string(Maximum));
}

// ---------------------------------------------------------------------------

IInterfaceUtilisateur* InstallerInterfaceUtilisateur(IInterfaceUtilisateur* service)
{
    // Handing back the previous pointer lets a caller install a service for a while and then
    // restore what was there, null included.
    IInterfaceUtilisateur* avant = installee();
    installee() = service;
    return avant;
}

IInterfaceUtilisateur& InterfaceUtilisateur()
{
    // Looked up on each call, so a newly installed service takes effect from the next request. A
    // reference kept by a caller would go on naming the old one.
    IInterfaceUtilisateur* s = installee();
    return s ? *s : sansFenetre();
}

int AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                    TypeBoutonsMessage Boutons, TFenetre Controle, int, int, int, bool Immediat)
{
    // The three reserved integers stop here; the service never sees them.
    return InterfaceUtilisateur().AfficherMessage(Interactif, AvecSautsDeLigne(Texte), AvecSautsDeLigne(Titre), Genre,
                                                  Boutons, Controle, Immediat);
}

int AfficherMessageDuProgramme(const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                               TypeBoutonsMessage Boutons)
{
    return InterfaceUtilisateur().AfficherMessageDuProgramme(AvecSautsDeLigne(Texte), AvecSautsDeLigne(Titre), Genre,
                                                             Boutons);
}

void AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                              TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int, bool Immediat)
{
    InterfaceUtilisateur().AfficherMessageAvecDelai(AvecSautsDeLigne(Texte), AvecSautsDeLigne(Titre), Delai, Genre,
                                                    Boutons, Immediat);
}

int PoserQuestion(const std::string& Texte, const std::string& Titre, TypeBoutonsMessage Boutons,
                  int ReponseSansUtilisateur)
{
    return InterfaceUtilisateur().PoserQuestion(AvecSautsDeLigne(Texte), AvecSautsDeLigne(Titre), Boutons,
                                                ReponseSansUtilisateur);
}

void ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode)
{
    InterfaceUtilisateur().ExecuterAvecPatience(AvecSautsDeLigne(Texte), Methode);
}

void DebuterProgression(const std::string& Texte) { InterfaceUtilisateur().DebuterProgression(AvecSautsDeLigne(Texte)); }

void AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer)
{
    // Maximum is corrected before it serves as the upper bound: with -5 both values become 0. With
    // a Maximum of 10, a Valeur of 12 becomes 10 and -3 becomes 0. Services called directly do not
    // get this clamping.
    if (Maximum < 0)
        Maximum = 0;
    Valeur = Valeur < 0 ? 0 : (Valeur > Maximum ? Maximum : Valeur);
    InterfaceUtilisateur().AvancerProgression(AvecSautsDeLigne(Texte), Valeur, Maximum, Creer);
}

void TerminerProgression() { InterfaceUtilisateur().TerminerProgression(); }

bool SaisieEnCours() { return InterfaceUtilisateur().SaisieEnCours(); }

bool TerminerSaisie(bool annuler)
{
    IInterfaceUtilisateur& s = InterfaceUtilisateur();
    // The service is asked to end an entry only when one is open; otherwise the answer is false
    // without a call to its TerminerSaisie. Holding the reference makes both calls go to the same
    // service.
    return s.SaisieEnCours() && s.TerminerSaisie(annuler);
}

bool FermerAutresFenetres(TFenetre aGarder) { return InterfaceUtilisateur().FermerAutresFenetres(aGarder); }
