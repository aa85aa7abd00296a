tessel_plugin(posfit SOURCES ${CMAKE_CURRENT_LIST_DIR}/posfit_entry.cpp LIBS tessel_region ALIASES ${ALIASES_SOLVER})
