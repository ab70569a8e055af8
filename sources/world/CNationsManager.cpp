/*
 * Finds a nation's entry as the child named name under the stored Nations node.
 */
#include "world/CNationsManager.h"

#include "foundation/attr/AttributeTree.h"

Attr::AttributeHandle CNationsManager::getNation(const std::string& name) const
{
    return Attr::getChild(m_nations, name);
}
