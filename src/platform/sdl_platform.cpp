// placeholder, replaced by the SDL backend
