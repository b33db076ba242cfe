#pragma once

#include <QtGlobal>
#include <cstddef>

// What sign-ins may take of the server, beside the per-account throttle
// (LoginThrottle): failures per client address across every name, and the
// threads and line of the password hashing.
struct SignInLimits
{
    // Failed sign-ins an address may make at once, under any names; after
    // them, one more each addressFailureSeconds. Refused before any hashing.
    int addressFailures = 20;
    qint64 addressFailureSeconds = 15;
    // Threads that hash sign-in passwords, apart from the request threads.
    int hashThreads = 1;
    // Sign-ins that may wait for them; beyond, a 503 with Retry-After.
    std::size_t hashWaiting = 16;
};
