/*
 * Keeps one first responder for the whole program in a static pointer and passes each touch phase
 * up the chain of next responders until an override handles it. The destructor clears the pointer
 * so that it never points at a destroyed object.
 */
#include "platform/ui/Responder.h"

namespace ui {

Responder* Responder::s_firstResponder = nullptr;

Responder::~Responder()
{
    if (s_firstResponder == this)
        s_firstResponder = nullptr;
}

void Responder::touchesBegan(const std::vector<Touch>& touches)
{
    if (Responder* next = nextResponder())
        next->touchesBegan(touches);
}

void Responder::touchesMoved(const std::vector<Touch>& touches)
{
    if (Responder* next = nextResponder())
        next->touchesMoved(touches);
}

void Responder::touchesEnded(const std::vector<Touch>& touches)
{
    if (Responder* next = nextResponder())
        next->touchesEnded(touches);
}

void Responder::touchesCancelled(const std::vector<Touch>& touches)
{
    if (Responder* next = nextResponder())
        next->touchesCancelled(touches);
}

bool Responder::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // If the current holder refuses to resign, it keeps the post and this responder is not made
    // first responder.
    if (s_firstResponder && !s_firstResponder->resignFirstResponder())
        return false;
    s_firstResponder = this;
    return true;
}

bool Responder::resignFirstResponder()
{
    if (!canResignFirstResponder())
        return false;
    if (s_firstResponder == this)
        s_firstResponder = nullptr;
    return true;
}

} // namespace ui
