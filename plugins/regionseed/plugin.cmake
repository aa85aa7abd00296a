tessel_plugin(regionseed SOURCES ${CMAKE_CURRENT_LIST_DIR}/regionseed_entry.cpp LAYERS layer_linalg rhc_regionseed rhc_check_polyhedron rhc_eye rhc_mixfit rhc_posfit ALIASES ${ALIASES_SOLVER})
