/*
 * A thread-local pointer holds each thread's token; nested scopes each restore, when destroyed,
 * the token current before them.
 */
#include "Cancellation.h"

namespace cancellation {

namespace {
thread_local const Token* t_token = nullptr;
} // namespace

Scope::Scope(const Token* token) : m_previous(t_token) {
    t_token = token;
}

Scope::~Scope() {
    t_token = m_previous;
}

const Token* current() {
    return t_token;
}

void throwIfRequested() {
    if (requested())
        throw Cancelled{};
}

} // namespace cancellation
