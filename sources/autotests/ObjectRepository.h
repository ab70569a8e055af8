// ObjectRepository: where the automatic tests keep the game objects they
// make, one keeper per class, so that a test can find them again and a
// suite can dispose of everything it left behind.
//
// The repository and every keeper are function-local statics, made on first
// use and destroyed at exit in the reverse order. A keeper holds its objects
// in order of arrival, optionally under names, and disposes of them only
// through clean, with its cleaner (by default one that deletes). Main thread
// only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ObjectRepository {
public:
    // Base of keepers and cleaners: the operation on one object pointer.
    class cleaner {
    public:
        virtual ~cleaner() = default;
        // Null means every object a keeper holds.
        virtual void clean(void* object) = 0;
    };

    // The default cleaner of T: deletes the object; null is ignored.
    template <class T> class obj_cleaner : public cleaner {
    public:
        void clean(void* object) override { destroy(static_cast<T*>(object)); }
        virtual void destroy(T* object) { delete object; }
    };

    template <class T> class keeper : public cleaner {
    public:
        // The keeper of T, made on first call and destroyed at process exit.
        static keeper& instance()
        {
            static keeper made;
            return made;
        }

        // With an object (one the keeper holds): the cleaner disposes of it
        // and the last object takes its place. With null: every object, first
        // to last, and the list is emptied. Names are not touched.
        void clean(void* object) override
        {
            if (!objCleaner) {
                objCleaner = std::make_unique<obj_cleaner<T>>();
            }
            if (object == nullptr) {
                for (T* held : objects) {
                    objCleaner->clean(held);
                }
                objects.clear();
                return;
            }
            for (size_t i = 0; i < objects.size(); ++i) {
                if (objects[i] == object) {
                    objCleaner->clean(object);
                    objects[i] = objects.back();
                    objects.pop_back();
                    return;
                }
            }
        }

        std::vector<T*> objects;
        std::map<std::string, T*> names;
        std::unique_ptr<cleaner> objCleaner;

    private:
        keeper() = default;
    };

    // The repository, made on first call and destroyed at process exit.
    static ObjectRepository& instance();

    // Every keeper used through the repository so far, by address.
    std::set<cleaner*> keepers;
    // Keepers an ordinary clean-up leaves alone.
    std::set<cleaner*> persistentKeepers;

private:
    ObjectRepository() = default;
};
