// Root of the program's objects and their class descriptors.
//
// Every class that must be named at run time (written to a stream, re-created
// by name, tested for "derives from") has one TClasse descriptor: its wire
// name (the class name exactly as declared, e.g. "TErreur"), its parent's
// descriptor and, when it can be re-created by name, a factory for a blank
// instance. Descriptors are created on first use (function-local statics), so
// nothing depends on the order of static initialisation; registering them by
// name is done by explicit module-initialisation functions
// (runtime/GestionnaireNomsDeClasse.h).
//
// Declaring a class:
//
//   // MonObjet.h
//   class TMonObjet : public TObjetInterfacable {
//       QZ_CLASSE(TMonObjet)            // first in the body; what follows is public
//       explicit TMonObjet(TVierge v) : TObjetInterfacable(v) {}  // blank instance
//       ...
//   };
//   // MonObjet.cpp
//   QZ_DEFINIR_CLASSE(TMonObjet, TObjetInterfacable)
//
// QZ_DEFINIR_CLASSE makes blank instances with the constructor taking TVierge
// (it may be private: the factory is a member of the class).
// QZ_DEFINIR_CLASSE_FABRIQUE gives the factory expression yourself, and
// QZ_DEFINIR_CLASSE_ABSTRAITE declares a class that cannot be re-created.
#pragma once

#include <string>

class TObject;

// Tag of the constructors that make a blank instance: every field zero or
// empty, no registration anywhere, no collector entry. The object is then
// filled by its reader (Deserialiser) and finished by AfterConstruction().
struct TVierge {};

// Class descriptor ("class reference"). Descriptors live for the whole run and
// are never freed; compare them by address.
class TClasse {
public:
    using Fabrique = TObject* (*)();

    TClasse(const char* nom, const TClasse* parent, Fabrique fabrique)
        : nom_(nom), parent_(parent), fabrique_(fabrique) {}
    TClasse(const TClasse&) = delete;
    TClasse& operator=(const TClasse&) = delete;

    // The class name exactly as declared, case kept ("TErreur").
    const std::string& ClassName() const { return nom_; }
    // Descriptor of the parent class; nullptr for TObject.
    const TClasse* ClassParent() const { return parent_; }
    // True when this class is `autre` or derives from it.
    bool InheritsFrom(const TClasse* autre) const;
    // Whether CreerVierge can make an instance.
    bool EstCreable() const { return fabrique_ != nullptr; }
    // A new blank instance, owned by the caller; nullptr for a class that
    // cannot be re-created (abstract). Runs no AfterConstruction.
    TObject* CreerVierge() const { return fabrique_ ? fabrique_() : nullptr; }

private:
    std::string nom_;
    const TClasse* parent_;
    Fabrique fabrique_;
};

// Root of the program's classes. Objects are owned explicitly: whoever creates
// one frees it (or hands it to the collector of temporary objects).
class TObject {
public:
    TObject() = default;
    explicit TObject(TVierge) {}
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    static const TClasse* Classe();
    // Descriptor of the object's own (most derived declared) class.
    virtual const TClasse* ClassType() const { return TObject::Classe(); }
    const std::string& ClassName() const { return ClassType()->ClassName(); }
    bool InheritsFrom(const TClasse* classe) const { return ClassType()->InheritsFrom(classe); }

    // Run after an object has been re-created blank and read back, where the
    // original ran the class's AfterConstruction. Nothing here.
    virtual void AfterConstruction() {}

    // The object to which interface queries about this object are passed
    // (its controlling object), nullptr when it answers for itself.
    virtual TObject* Controleur() const { return nullptr; }
};

// The object that answers interface queries for `o`: the answerer of its
// controlling object when it has one (its own interfaces are then invisible),
// `o` itself otherwise.
TObject* RepondantInterfaces(TObject* o);

// Interface query: the interface I of the object that answers for `o`, or
// nullptr when it does not implement it (or `o` is nullptr). Interfaces are
// abstract classes; a pointer to one never owns the object.
template <class I>
I* Supports(TObject* o)
{
    return o ? dynamic_cast<I*>(RepondantInterfaces(o)) : nullptr;
}
template <class I>
const I* Supports(const TObject* o)
{
    return Supports<I>(const_cast<TObject*>(o));
}

#define QZ_CLASSE(Nom)                                                 \
public:                                                                \
    static const TClasse* Classe();                                    \
    const TClasse* ClassType() const override { return Nom::Classe(); }

#define QZ_DEFINIR_CLASSE_FABRIQUE(Nom, Parent, expression)            \
    const TClasse* Nom::Classe()                                       \
    {                                                                  \
        static const TClasse classe(#Nom, Parent::Classe(),            \
                                    []() -> TObject* { return expression; }); \
        return &classe;                                                \
    }

#define QZ_DEFINIR_CLASSE(Nom, Parent) QZ_DEFINIR_CLASSE_FABRIQUE(Nom, Parent, new Nom(TVierge{}))

#define QZ_DEFINIR_CLASSE_ABSTRAITE(Nom, Parent)                       \
    const TClasse* Nom::Classe()                                       \
    {                                                                  \
        static const TClasse classe(#Nom, Parent::Classe(), nullptr); \
        return &classe;                                                \
    }
