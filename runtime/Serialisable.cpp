/*
 * Gives objects a list of published values, a temporary state, and the stream and trace forms
 * built on them. The list comes from an installed maker function, on first use or at once in the
 * constructor that takes a class, and the object owns it. Streaming writes the flag and then the
 * list, and reading must keep that order.
 */
#include "runtime/Serialisable.h"

#include "runtime/RamasseMiettes.h"

namespace {

TFabriqueParametresPublies& fabrique()
{
    static TFabriqueParametresPublies f = nullptr;
    return f;
}

} // namespace

void InstallerFabriqueParametresPublies(TFabriqueParametresPublies f)
{
    fabrique() = f;
}

TFabriqueParametresPublies FabriqueParametresPublies()
{
    return fabrique();
}

QZ_DEFINIR_CLASSE(TSerializable, TCustomSerializable)

TSerializable::TSerializable(bool temporaire, TObject* controleur) : TCustomSerializable(controleur)
{
    if (temporaire)
        RendreTemporaire();
}

TSerializable::TSerializable(bool temporaire, TObject* controleur, const TClasse* classe)
    : TCustomSerializable(controleur)
{
    // During construction this virtual call runs TSerializable's own version, so an override in a
    // derived class has no effect here.
    publies_ = CreerParametresPublies(classe);
    if (temporaire)
        RendreTemporaire();
}

TSerializable::TSerializable(TVierge v) : TCustomSerializable(v) {}

TSerializable::~TSerializable()
{
    TSingletonRamasseMiettes::Retirer(this);
    delete publies_;
}

void TSerializable::RendreTemporaire()
{
    TSingletonRamasseMiettes::Ajouter(this);
    // This flag is what Serialiser writes, while EstTemporaire asks the collector; the two methods
    // that change the state update both.
    temporaire_ = true;
}

void TSerializable::RendrePermanent()
{
    TSingletonRamasseMiettes::Retirer(this);
    temporaire_ = false;
}

bool TSerializable::EstTemporaire()
{
    return TSingletonRamasseMiettes::IndexDe(this) >= 0;
}

TObject* TSerializable::CreerParametresPublies(const TClasse* classe) const
{
    TFabriqueParametresPublies f = fabrique();
    return f ? f(classe) : nullptr;
}

TObject* TSerializable::Publies()
{
    // While no maker is installed the list stays null and the next call tries again.
    if (!publies_)
        publies_ = CreerParametresPublies(ClassType());
    return publies_;
}

IParametresPublies& TSerializable::Parametres()
{
    auto* p = Supports<IParametresPublies>(Publies());
    if (!p)
        throw EListError(Format("%s : aucun param\xE8" "tre publi\xE9", {ClassName()}));
    return *p;
}

void TSerializable::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Serialiser(f, fmt);
    f.EcrireBooleen(temporaire_);
    f.EcrireObjet(Publies(), fmt);
}

void TSerializable::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Deserialiser(f, fmt);
    bool temporaire = false;
    f.LireBooleen(temporaire);
    // A cleared flag leaves the object's current state alone.
    if (temporaire)
        RendreTemporaire();
    std::unique_ptr<TObject> liste(f.LireObjet(fmt));
    // Checked before the old list is deleted, so a refused object leaves the old list in place and
    // is freed by liste. A null list is accepted, and the next Publies call then makes a new one.
    if (liste && !Supports<IParametresPublies>(liste.get()))
        ErreurClasseInattendue(liste->ClassName());
    delete publies_;
    publies_ = liste.release();
}

bool TSerializable::GetTraceActive()
{
    // Tracing is on until SetTraceActive is first called, which is also when trace_ is created.
    return trace_ ? trace_->GetTraceActive() : true;
}

void TSerializable::SetTraceActive(bool active)
{
    if (!trace_)
        trace_ = std::make_unique<TCustomTracable>();
    trace_->SetTraceActive(active);
}

std::string TSerializable::TracerContenu(bool option, TCustomTraceur& traceur)
{
    if (!GetTraceActive())
        return {};
    auto* p = Supports<IParametresPublies>(Publies());
    return p ? p->TracerParametres(option, traceur) : std::string();
}

std::string TSerializable::Tracer(bool option, TCustomTraceur* traceur)
{
    return TracerObjetStandard(*this, ClassName(), option, traceur);
}

std::string TSerializable::TexteTrace()
{
    return GetTraceActive() ? Tracer(false, nullptr) : std::string();
}
