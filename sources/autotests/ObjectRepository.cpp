/*
 * Defines the repository accessor as a function-local static, made on first call.
 */
#include "autotests/ObjectRepository.h"

ObjectRepository& ObjectRepository::instance()
{
    static ObjectRepository repository;
    return repository;
}
