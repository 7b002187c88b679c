// EPartFactory: the process-wide maker of default parts by part type.
#pragma once

#include "platform/base/WinTypes.h"

class EPart;

class EPartFactory {
public:
    // The singleton, made on first use.
    static EPartFactory* GetInstance();
    // Deletes the singleton (if any); the next GetInstance makes a new one.
    static void ReleaseInstance();

    virtual ~EPartFactory();
    // A new default part of that type, owned by the caller; null for a type that names no part.
    virtual EPart* CreatePart(WORD type);

private:
    EPartFactory() = default;
    static EPartFactory* s_pInstance;
};
