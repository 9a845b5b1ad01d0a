#pragma once

// Defines `void Class::name(type value)`, the setter of a published value of a channel page's
// model or of one of its parts: a value equal to the held one changes nothing and announces
// nothing; another one is stored and announced with `signal`.
#define CHANNEL_PAGE_SETTER(Class, name, member, type, signal)                                                         \
    void Class::name(type value)                                                                                       \
    {                                                                                                                  \
        if (member == value) {                                                                                         \
            return;                                                                                                    \
        }                                                                                                              \
        member = std::move(value);                                                                                     \
        Q_EMIT signal();                                                                                               \
    }
