tessel_plugin(posfit SOURCES ${CMAKE_CURRENT_LIST_DIR}/posfit_entry.cpp LAYERS layer_linalg rhc_posfit ALIASES ${ALIASES_SOLVER})
