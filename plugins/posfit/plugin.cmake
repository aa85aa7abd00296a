tessel_plugin(posfit SOURCES ${CMAKE_CURRENT_LIST_DIR}/posfit_entry.cpp LIBS tessel_rhc ALIASES ${ALIASES_SOLVER})
