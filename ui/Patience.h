// Waiting and progress: what the lower layers call while a long operation
// runs on the main thread. Each entry point goes through a replaceable
// procedure; the windowed program installs its waiting windows, the service
// keeps the defaults here, which show nothing (the work simply runs; the
// start of a long operation is logged at the detail level).
#pragma once

#include <functional>
#include <string>

using TMethodePatience = std::function<void()>;
using TProcExecuterAvecPatience = void (*)(const std::string& Texte, const TMethodePatience& Methode);

extern TProcExecuterAvecPatience ProcExecuterAvecPatience;

// Runs Methode while a waiting window shows Texte; an exception of Methode
// goes on to the caller after the window is gone.
void ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode);
// The default without a display: logs Texte (detail) and runs Methode.
void ExecuterAvecPatienceSansFenetre(const std::string& Texte, const TMethodePatience& Methode);

// The global progress display. Without one installed, these do nothing.
class IAfficheurProgression {
public:
    virtual ~IAfficheurProgression() = default;
    virtual void Debuter(const std::string& texte) = 0;
    // valeur is clamped to [0, maximum].
    virtual void Avancer(const std::string& texte, int valeur, int maximum, bool creer) = 0;
    virtual void Terminer() = 0;
};
// The installed display (not owned), or nullptr.
extern IAfficheurProgression* AfficheurProgression;

void DebuterProgression(const std::string& Texte);
void AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer);
void TerminerProgression();
